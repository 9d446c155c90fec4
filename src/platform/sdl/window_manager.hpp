#pragma once
// Asking the desktop about the window manager, and telling it the window's
// icons.

#include <vector>

#include "platform/files/image.hpp"

struct SDL_Window;

namespace ombrast::platform::sdl {

// False when nobody would answer a full-screen request (a bare X server).
bool window_manager_answers(SDL_Window* window);

// Every icon, largest first, in the window's _NET_WM_ICON on X11, where SDL
// sets only one; elsewhere nothing.
void set_window_icons(SDL_Window* window, const std::vector<Image>& icons);

}  // namespace ombrast::platform::sdl

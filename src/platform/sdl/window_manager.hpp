#pragma once
// Asking the desktop about the window manager.

struct SDL_Window;

namespace ombrast::platform::sdl {

// False when nobody would answer a full-screen request (a bare X server).
bool window_manager_answers(SDL_Window* window);

}  // namespace ombrast::platform::sdl

// The window's icon: the same picture the desktop shows for the game.

#include "platform/files/image.hpp"
#include "platform/sdl/window_display.hpp"

namespace ombrast::platform::sdl {

void WindowDisplay::set_icon(const std::string& png_path) {
    std::optional<Image> icon = png_load(png_path);
    if (!icon || icon->empty()) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                              icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
}

}  // namespace ombrast::platform::sdl

// The window's icon: the same pictures the desktop shows for the game, the
// 256-pixel one from the path given and, beside it, Icon_16.png to
// Icon_128.png for the small places a window manager shows it (title bars,
// task switchers), which would otherwise shrink the large one.

#include <array>
#include <filesystem>
#include <vector>

#include "platform/files/image.hpp"
#include "platform/sdl/window_display.hpp"
#include "platform/sdl/window_manager.hpp"

namespace ombrast::platform::sdl {
namespace {

constexpr std::array<int, 5> small_sides{16, 32, 48, 64, 128};

// The small icons beside the large one that are what their names say: a
// missing file or one of another size is left out.
void add_small_icons(const std::string& png_path, std::vector<Image>& icons) {
    const std::filesystem::path large(png_path);
    for (const int side : small_sides) {
        const std::filesystem::path path =
            large.parent_path() / (large.stem().string() + "_" + std::to_string(side) + large.extension().string());
        std::optional<Image> icon = png_load(path.string());
        if (icon && icon->width == side && icon->height == side) icons.push_back(std::move(*icon));
    }
}

}  // namespace

void WindowDisplay::set_icon(const std::string& png_path) {
    std::optional<Image> icon = png_load(png_path);
    if (!icon || icon->empty()) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->rgba.data(), icon->width, icon->height, 32,
                                                              icon->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);  // SDL keeps its own copy
    SDL_FreeSurface(surface);
    // SDL hands the window manager the one picture; on X11 every size goes.
    std::vector<Image> icons;
    icons.push_back(std::move(*icon));
    add_small_icons(png_path, icons);
    if (icons.size() > 1) set_window_icons(window_, icons);
}

}  // namespace ombrast::platform::sdl

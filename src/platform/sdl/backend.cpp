/*
 * Chooses the headless or the window display from the options and opens it, then starts the font
 * rasteriser. Each object stays in a local owner until it has opened or started, so an early
 * return destroys what was already made.
 */
#include "platform/sdl/backend.hpp"

#include <cstdlib>

#include "platform/sdl/ttf_fonts.hpp"
#include "platform/sdl/window_display.hpp"

namespace ombrast::platform::sdl {
namespace {

std::unique_ptr<Display> open_display(const DisplayOptions& options, std::string& error) {
    if (options.headless) {
        auto headless = std::make_unique<HeadlessDisplay>();
        if (!headless->open(error)) return nullptr;
        return headless;
    }
    auto window = std::make_unique<WindowDisplay>();
    if (!window->open(options.windowed, error)) return nullptr;
    return window;
}

}  // namespace

bool display_reachable(const DisplayOptions& options) {
    // A variable set to an empty string counts as unset: DISPLAY="" alone does not make a display
    // reachable.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return options.headless || set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The display first: it decides which video driver SDL starts with.
Backend open_backend(const DisplayOptions& options, std::string& error) {
    Backend backend;
    backend.display = open_display(options, error);
    if (backend.display == nullptr) return {};
    auto fonts = std::make_unique<TtfRasteriser>();
    // The display opened above goes with the local backend, so a caller gets no half-filled one.
    if (!fonts->start(options.headless, error)) return {};
    backend.fonts = std::move(fonts);
    return backend;
}

}  // namespace ombrast::platform::sdl

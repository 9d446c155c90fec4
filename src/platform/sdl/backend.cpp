#include "platform/sdl/backend.hpp"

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

// The display first: it decides which video driver SDL starts with.
Backend open_backend(const DisplayOptions& options, std::string& error) {
    Backend backend;
    backend.display = open_display(options, error);
    if (backend.display == nullptr) return {};
    auto fonts = std::make_unique<TtfRasteriser>();
    if (!fonts->start(options.headless, error)) return {};
    backend.fonts = std::move(fonts);
    return backend;
}

}  // namespace ombrast::platform::sdl

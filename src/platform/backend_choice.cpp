// Ombrast runs on SDL on the desktop and on the page's canvas in the browser.

#include "platform/backend_choice.hpp"

#ifdef __EMSCRIPTEN__
#include "platform/web/backend.hpp"
namespace chosen = ombrast::platform::web;
#else
#include "platform/sdl/backend.hpp"
#include "platform/sdl/sound_card.hpp"
namespace chosen = ombrast::platform::sdl;
#endif

namespace ombrast::platform {

// chosen is a namespace alias fixed at compile time, so both backends must offer the same function
// names and compatible signatures.
bool display_reachable(const DisplayOptions& options) { return chosen::display_reachable(options); }

std::unique_ptr<Screen> open_screen(const DisplayOptions& options, std::string& error) {
    Backend backend = chosen::open_backend(options, error);
    // Tested before the backend is moved into Screen::open, which takes over its ownership; error
    // was already passed to open_backend.
    if (backend.display == nullptr) return nullptr;
    return Screen::open(std::move(backend));
}

std::unique_ptr<Sound> open_sound(const SoundOptions& options, const std::vector<EffectFile>& effects,
                                  std::string& error) {
    // Without options.device no card is opened and Sound::open receives a null one.
    return Sound::open(options, effects, options.device ? chosen::open_sound_card() : nullptr, error);
}

}  // namespace ombrast::platform

// Ombrast runs on SDL on the desktop.

#include "platform/backend_choice.hpp"

#include "platform/sdl/backend.hpp"
#include "platform/sdl/sound_card.hpp"

namespace ombrast::platform {

std::unique_ptr<Screen> open_screen(const DisplayOptions& options, std::string& error) {
    Backend backend = sdl::open_backend(options, error);
    if (backend.display == nullptr) return nullptr;
    return Screen::open(std::move(backend));
}

std::unique_ptr<Sound> open_sound(const SoundOptions& options, const std::vector<EffectFile>& effects,
                                  std::string& error) {
    return Sound::open(options, effects, options.device ? sdl::open_sound_card() : nullptr, error);
}

}  // namespace ombrast::platform

#pragma once
// The one place that chooses the backend of a build: the game, its tools and
// its tests open their screen and sound here, and nowhere else names a
// backend.

#include <memory>
#include <string>
#include <vector>

#include "platform/facade/screen.hpp"
#include "platform/facade/sound.hpp"

namespace ombrast::platform {

// Whether a display can be opened at all: false where one would open but
// nobody could see it (no desktop to show a window on).
bool display_reachable(const DisplayOptions& options);

// Opens the display. On failure returns nullptr and says why in error.
std::unique_ptr<Screen> open_screen(const DisplayOptions& options, std::string& error);

// Loads the effects and, when options.device asks for it, finds the sound
// card. Null, with the reason in error, only when the recording cannot be
// created.
std::unique_ptr<Sound> open_sound(const SoundOptions& options, const std::vector<EffectFile>& effects,
                                  std::string& error);

}  // namespace ombrast::platform

#pragma once
// The sound card through SDL's audio queue.

#include <cstdint>
#include <memory>

#include "platform/facade/backend.hpp"

namespace ombrast::platform::sdl {

// The default sound card, or nullptr when there is none: no card is no
// fault, the game is silent then and says nothing.
std::unique_ptr<SoundCard> open_sound_card();

}  // namespace ombrast::platform::sdl

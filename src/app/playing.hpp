#pragma once
#include "state/game.hpp"

namespace ombrast {

// One frame of a running game, in its fixed order (without the flip).
void playing_frame(Game& game);

}  // namespace ombrast

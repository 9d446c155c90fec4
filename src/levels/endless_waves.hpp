#pragma once
#include "state/game.hpp"

namespace ombrast {

// level + 1 enemies of random kinds.
void spawn_endless_wave(Game& game);

}  // namespace ombrast

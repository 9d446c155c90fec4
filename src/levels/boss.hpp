#pragma once
#include "state/game.hpp"

namespace ombrast {

void activate_boss(Game& game);
// Entry, attack phases, death burst and delay; draws the boss and its health bar.
void update_boss(Game& game);

}  // namespace ombrast

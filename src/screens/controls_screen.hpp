/*
 * Draws one help page frame; Esc or left click returns to Menu.
 */
#pragma once
#include "state/game.hpp"

namespace ombrast {

void controls_frame(Game& game);

}  // namespace ombrast

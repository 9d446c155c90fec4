/*
 * Declares the per-frame function of the controls screen, which works on the shared Game.
 */
#pragma once
#include "shell/game.hpp"

namespace ombrast {

void controls_frame(Game& game);

}  // namespace ombrast

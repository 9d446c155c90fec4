#pragma once
#include "state/game.hpp"

namespace ombrast {

constexpr int break_away_range = 200;  // pixels

void draw_player(Game& game);          // spins one degree per frame at the mouse
void draw_range_circle(Game& game);    // radius 200, blue
void energy_ball_control(Game& game);  // creation, pull, break-away

}  // namespace ombrast

#pragma once
#include "state/game.hpp"

namespace ombrast {

constexpr int player_hit_distance = 32;  // player radius 25 + shot radius 7

// Draws a hostile shot and steers it as its kind demands.
void hostile_kind_step(Game& game, Shot& shot);

// True (and life lowered by the shot's damage) when the shot reaches the player.
bool player_hit_test(Game& game, const Shot& shot);

}  // namespace ombrast

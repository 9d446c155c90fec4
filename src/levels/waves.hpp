#pragma once
#include <utility>

#include "state/game.hpp"

namespace ombrast {

enum class SnakePlacement { InArena, FromBelow, FromAbove };

constexpr int last_scripted_wave = 29;  // the boss wave

// At the start of every active playing frame: the next wave once the arena is clear.
void check_wave(Game& game);
void spawn_scripted_wave(Game& game, int wave);
void spawn_snake(Game& game, SnakePlacement placement);
// (x, y) with margin m from the screen edges, x drawn first.
std::pair<int, int> random_arena_point(Game& game, int margin);
// Appends an entity of the given kind at (x, y), every other field zero.
Entity& spawn_entity(Game& game, EntityKind kind, double x, double y);

}  // namespace ombrast

#pragma once
#include "state/game.hpp"

namespace ombrast {

// Spark image of each shot kind.
int spark_quad(ShotKind kind);

// Draws, moves, ages, fades and tests every shot, removing spent ones.
void update_shots(Game& game);

}  // namespace ombrast

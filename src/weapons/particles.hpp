#pragma once
#include "state/game.hpp"

namespace ombrast {

void update_particles(Game& game);
void emit_trail_spark(Game& game, const Shot& shot, int quad);
void emit_hit_burst(Game& game, double x, double y, int quad);  // 40 sparks
void emit_ring_explosion(Game& game, double x, double y);      // 100 sparks in four rings

}  // namespace ombrast

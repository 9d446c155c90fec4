// Placeholder until this module is written; keeps the build linking.
#include "weapons/player.hpp"

namespace ombrast {
void draw_player(Game&) {}
void draw_range_circle(Game&) {}
void energy_ball_control(Game&) {}
}  // namespace ombrast

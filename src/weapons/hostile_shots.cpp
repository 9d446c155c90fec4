// Placeholder until this module is written; keeps the build linking.
#include "weapons/hostile_shots.hpp"

namespace ombrast {
void hostile_kind_step(Game&, Shot&) {}
bool player_hit_test(Game&, const Shot&) { return false; }
}  // namespace ombrast

// Placeholder until this module is written; keeps the build linking.
#include "weapons/shots.hpp"

namespace ombrast {
int spark_quad(ShotKind) { return 1; }
void update_shots(Game&) {}
}  // namespace ombrast

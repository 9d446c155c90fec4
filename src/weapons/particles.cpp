// Placeholder until this module is written; keeps the build linking.
#include "weapons/particles.hpp"

namespace ombrast {
void update_particles(Game&) {}
void emit_trail_spark(Game&, const Shot&, int) {}
void emit_hit_burst(Game&, double, double, int) {}
void emit_ring_explosion(Game&, double, double) {}
}  // namespace ombrast

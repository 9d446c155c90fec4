// Placeholder until this module is written; keeps the build linking.
#include "levels/endless_waves.hpp"

namespace ombrast {
void spawn_endless_wave(Game&) {}
}  // namespace ombrast

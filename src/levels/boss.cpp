// Placeholder until this module is written; keeps the build linking.
#include "levels/boss.hpp"

namespace ombrast {
void activate_boss(Game&) {}
void update_boss(Game&) {}
}  // namespace ombrast

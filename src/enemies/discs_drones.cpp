// Placeholder until this module is written; keeps the build linking.
#include "enemies/behaviours.hpp"

namespace ombrast {
void update_disc(Game&, Entity&) {}
void update_drone(Game&, Entity&) {}
}  // namespace ombrast

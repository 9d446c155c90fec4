// Placeholder until this module is written; keeps the build linking.
#include "enemies/behaviours.hpp"

namespace ombrast {
void update_mgbot(Game&, Entity&) {}
void update_shooter(Game&, Entity&) {}
void update_double(Game&, Entity&) {}
void update_hunter(Game&, Entity&) {}
}  // namespace ombrast

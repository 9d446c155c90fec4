// Placeholder until this module is written; keeps the build linking.
#include "enemies/behaviours.hpp"

namespace ombrast {
void update_snake_head(Game&, Entity&) {}
void update_snake_segment(Game&, Entity&) {}
}  // namespace ombrast

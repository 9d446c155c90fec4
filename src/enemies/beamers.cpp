// Placeholder until this module is written; keeps the build linking.
#include "enemies/behaviours.hpp"

namespace ombrast {
void update_beamer(Game&, Entity&) {}
}  // namespace ombrast

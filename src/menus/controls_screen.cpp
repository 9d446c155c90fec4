// Placeholder until this module is written; keeps the build linking.
#include "menus/controls_screen.hpp"

namespace ombrast {
void controls_frame(Game&) {}
}  // namespace ombrast

// Placeholder until this module is written; keeps the build linking.
#include "menus/key_maps.hpp"

namespace ombrast {
void load_key_maps(Game&) {}
void update_key_holds(Game&) {}
std::string typed_text(const Game&) { return {}; }
}  // namespace ombrast

// Placeholder until this module is written; keeps the build linking.
#include "shell/hud.hpp"

namespace ombrast {
void draw_digit_strip(Game&, int, std::string_view, int) {}
std::string life_text(int) { return {}; }
void level_banner_step(Game&) {}
void score_and_life_step(Game&) {}
void game_over_test(Game&) {}
}  // namespace ombrast

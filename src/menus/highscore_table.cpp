// Placeholder until this module is written; keeps the build linking.
#include "menus/highscore_table.hpp"

namespace ombrast {
void enter_highscores(Game&) {}
void highscores_frame(Game&) {}
bool save_highscores(Game&) { return false; }
}  // namespace ombrast

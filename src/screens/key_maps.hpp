#pragma once
#include <string>

#include "state/game.hpp"

namespace ombrast {

void load_key_maps(Game& game);      // Key.txt and KeyS.txt into key_table
void update_key_holds(Game& game);   // once per highscore frame
std::string typed_text(const Game& game);  // keys that went down this frame, ascending

}  // namespace ombrast

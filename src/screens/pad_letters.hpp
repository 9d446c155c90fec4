#pragma once
// A name typed without a keyboard: the arrow keys (a pad's d-pad) bring up a
// row of letters under the table; left and right choose one, up types it,
// down takes the last one back. Enter (a pad's Y) saves as ever.

#include <string>

#include "state/game.hpp"

namespace ombrast {

// The letters of the row, Windows-1252.
inline constexpr const char* pad_letter_row = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.- ";

// This frame's arrows for the name being typed; true when the name changed.
bool pad_letters_step(Game& game, std::string& name);
// The row, once an arrow brought it up; false (nothing drawn) before.
bool draw_pad_letters(Game& game);

}  // namespace ombrast

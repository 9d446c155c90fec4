#pragma once
#include "state/game.hpp"

namespace ombrast {

constexpr int options_rows = 8;

// The options screen ("Optionen"): one row per setting. Up and down (a pad's
// d-pad) choose the row, left and right change its value, a click on the
// left or right half of a value changes it down or up. Esc (a pad's B) or a
// click on the title goes back to the menu and saves what was changed.
void options_frame(Game& game);

// Changes the value of a row one step down (-1) or up (+1), wrapping round
// for the choices and stopping at the ends for the numbers.
void change_option(Game& game, int row, int step);

// Makes the keyboard of the settings (or else the system's) the one names
// are typed on, and loads its key maps.
void apply_key_layout(Game& game);

}  // namespace ombrast

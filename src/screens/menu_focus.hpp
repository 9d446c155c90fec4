#pragma once
// The menu without a mouse: the arrow keys (a pad's d-pad arrives as the
// same keys) move a focus over the 31 tiles and the four buttons.

#include "state/game.hpp"

namespace ombrast {

constexpr int menu_focus_items = 31 + 4;  // tiles 0..30, then buttons 0..3
constexpr int menu_focus_button(int button) { return 31 + button; }

// Moves game.menu_focus by the arrow released in this frame (the first one
// goes to the selected tile); true when it moved.
bool move_menu_focus(Game& game);

// True when the pointer is inside a tile or a button.
bool pointer_on_menu_item(const Game& game);

}  // namespace ombrast

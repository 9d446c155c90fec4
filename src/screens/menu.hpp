#pragma once
#include <string>

#include "state/game.hpp"

namespace ombrast {

struct Box {
    int x, y, w, h;
    // Strictly inside: a point on the border is outside.
    bool contains(int px, int py) const { return x < px && px < x + w && y < py && py < y + h; }
};

constexpr int menu_tiles = 31;

Box tile_box(int tile);             // 100x100 box of tile 0..30
std::string tile_label(int tile);   // "00".."30"
constexpr int options_button = 3;  // "Optionen", below the grid
Box button_box(int button);         // 310x50 box of button 0..2, and of "Optionen"

void menu_frame(Game& game);

// Renders the texts the menu shows at rest (nothing under the pointer) in the
// game's language, so that its first frame draws them from the cache.
void prepare_menu(Game& game);

// Loads the selected tile's preview again, after something else drew into its sprite.
void reload_preview(Game& game);

}  // namespace ombrast

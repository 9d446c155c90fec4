/*
 * Moves the menu's focus with the arrow keys, by comparing the centres of the boxes that menu.cpp
 * lays out, so a changed layout needs no table of neighbours here.
 */
#include "screens/menu_focus.hpp"

#include <climits>

#include "platform/base/input.hpp"
#include "screens/menu.hpp"

namespace ombrast {
namespace {

// Items 0..30 are tiles and 31..34 are buttons 0..3.
Box item_box(int item) { return item < menu_tiles ? tile_box(item) : button_box(item - menu_tiles); }

// The nearest item whose centre lies in the direction (dx, dy) from the
// focused one; distance across the direction counts three times.
int nearest_in_direction(int from, int dx, int dy) {
    const Box a = item_box(from);
    const int ax = a.x + a.w / 2, ay = a.y + a.h / 2;
    int best = from;
    int best_cost = INT_MAX;
    for (int i = 0; i < menu_focus_items; ++i) {
        const Box b = item_box(i);
        const int along = (b.x + b.w / 2 - ax) * dx + (b.y + b.h / 2 - ay) * dy;
        const int across = dx != 0 ? b.y + b.h / 2 - ay : b.x + b.w / 2 - ax;
        // Items level with the focused one or behind it are skipped; if none is left, the focus
        // stays. From tile 6 at the end of row 1, right finds tile 21 in row 3: 110 along plus 3 *
        // 220 across makes 770, the lowest cost.
        if (i == from || along <= 0) continue;
        const int cost = along + 3 * (across < 0 ? -across : across);
        if (cost < best_cost) {
            best_cost = cost;
            best = i;
        }
    }
    return best;
}

}  // namespace

bool move_menu_focus(Game& game) {
    struct Arrow {
        int code, dx, dy;
    };
    constexpr Arrow arrows[] = {{platform::scan::up, 0, -1}, {platform::scan::down, 0, 1}, {platform::scan::left, -1, 0}, {platform::scan::right, 1, 0}};
    for (const Arrow& arrow : arrows) {
        // With several arrows released in one frame, the first in the order up, down, left, right
        // decides.
        if (!game.input.key_released(arrow.code)) continue;
        const int before = game.menu_focus;
        game.menu_focus = before < 0 ? game.menu_tile : nearest_in_direction(before, arrow.dx, arrow.dy);
        return game.menu_focus != before;
    }
    return false;
}

bool pointer_on_menu_item(const Game& game) {
    for (int i = 0; i < menu_focus_items; ++i) {
        if (item_box(i).contains(game.input.mouse_x(), game.input.mouse_y())) return true;
    }
    return false;
}

}  // namespace ombrast

// Shelf packing of rectangles into a strip of fixed width, tallest first.

#include <algorithm>

#include "platform/drawing/shelf_pack.hpp"

namespace ombrast::platform {

// Reorders items in place, so a caller finds an item again by id, not by index; equal heights keep
// their order.
int shelf_pack(std::vector<PackItem>& items, int atlas_width, int max_height, int pad) {
    std::stable_sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.h > b.h; });
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (PackItem& it : items) {
        it.x = it.y = -1;
        const int w = it.w + 2 * pad;
        const int h = it.h + 2 * pad;
        if (it.w <= 0 || it.h <= 0 || w > atlas_width) continue;
        if (x + w > atlas_width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        // Skips rather than stops: heights only fall from here on, so a later, shorter item may
        // still fit under max_height.
        if (y + h > max_height) continue;
        it.x = x + pad;
        it.y = y + pad;
        x += w;
        shelf = std::max(shelf, h);
    }
    return y + shelf;
}

}  // namespace ombrast::platform

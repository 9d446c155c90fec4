#pragma once
// Shelf packing of rectangles into a strip of fixed width: how a texture
// atlas is packed.

#include <vector>

namespace ombrast::platform {

struct PackItem {
    int id = 0;
    int w = 0, h = 0;
    int x = -1, y = -1;  // placement; -1 when it did not fit
};

// Shelf packing, tallest first, with `padding` free pixels around every item.
// Returns the height used; items that do not fit keep x = -1.
int shelf_pack(std::vector<PackItem>& items, int atlas_width, int max_height, int padding);

}  // namespace ombrast::platform

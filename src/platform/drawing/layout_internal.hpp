#pragma once
// Plain rectangle arithmetic of the display: where the 1024x768 frame sits in
// a window of any size, and how the texture atlas is packed.

#include <vector>

namespace ombrast::platform {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in an output of out_w x out_h pixels;
// the rest are black bars.
Box letterbox(int out_w, int out_h);

// A window position in logical pixels of the frame, clamped to 0..1023 x
// 0..767 (a click in a black bar lands on the nearest edge).
void window_to_logical(const Box& shown, int wx, int wy, int& x, int& y);

struct PackItem {
    int id = 0;
    int w = 0, h = 0;
    int x = -1, y = -1;  // placement; -1 when it did not fit
};

// Shelf packing, tallest first, with `padding` free pixels around every item.
// Returns the height used; items that do not fit keep x = -1.
int shelf_pack(std::vector<PackItem>& items, int atlas_width, int max_height, int padding);

}  // namespace ombrast::platform

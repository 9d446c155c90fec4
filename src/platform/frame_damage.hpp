#pragma once
// What the draws since the last clear have touched, in cells of 16 x 8
// pixels, so the next clear to the same colour refills only those cells: the
// others still hold that colour. Most frames are a clear and then sparks,
// shots and a few sprites over a small part of the screen, and refilling all
// of its 3 MB cost more than everything drawn over it.
//
// The frame is composed from the draws in the order they are noted, whether
// at once or later by bands, so the cells are exact as long as nothing else
// writes into the frame.

#include "platform/draw_list.hpp"

namespace ombrast::platform {

class FrameDamage {
public:
    // Marks what the command may write. A clear of the whole frame to the
    // colour of the previous clear becomes a clear of only the touched cells
    // (Kind::clear_cells over cleared()); any other clear is kept whole and
    // sets the colour.
    void note(DrawCommand& command, const Point* points);
    // The frame's pixels are no longer known (nothing is marked from now on
    // until the next whole clear).
    void forget() { known_ = false; }
    // Marks pixels x0..x1 - 1 by y0..y1 - 1 (in any order, clipped to the
    // frame): what note does for a draw composed without a command.
    void touch(long long x0, long long y0, long long x1, long long y1);
    // The cells the last clear_cells refills, one word per row of cells.
    const CellRows& cleared() const { return cleared_; }

private:
    bool known_ = false;   // every unmarked cell holds colour_
    Pixel colour_ = 0;
    CellRows touched_{};
    CellRows cleared_{};
};

}  // namespace ombrast::platform

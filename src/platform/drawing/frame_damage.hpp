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

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/drawing/draw_list.hpp"

namespace ombrast::platform {

class FrameDamage {
public:
    // The frame the cells cover, in pixels.
    static constexpr int frame_width = 64 * cell_width;
    static constexpr int frame_height = cell_rows * cell_height;

    // Marks what the command may write. A clear of the whole frame to the
    // colour of the previous clear becomes a clear of only the touched cells
    // (Kind::clear_cells over cleared()); any other clear is kept whole and
    // sets the colour.
    void note(DrawCommand& command, const Point* points);
    // The frame holds colour everywhere, as a fresh frame does, and nothing
    // has changed yet: its first clear to that colour and its first changes
    // are kept to the cells drawn, like any other frame's.
    void start_known(Pixel colour) {
        known_ = true;
        all_changed_ = false;
        colour_ = colour;
        touched_.fill(0);
        changed_.fill(0);
    }
    // The frame's pixels are no longer known (nothing is marked from now on
    // until the next whole clear).
    void forget() {
        known_ = false;
        all_changed_ = true;
    }
    // Marks pixels x0..x1 - 1 by y0..y1 - 1 (in any order, clipped to the
    // frame): what note does for a draw composed without a command.
    void touch(long long x0, long long y0, long long x1, long long y1) {
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        x0 = std::max(x0, 0LL);
        y0 = std::max(y0, 0LL);
        x1 = std::min<long long>(x1, frame_width);
        y1 = std::min<long long>(y1, frame_height);
        if (x0 >= x1 || y0 >= y1) return;
        // Within the frame now, so unsigned: the divisions become shifts.
        const auto first = static_cast<unsigned>(x0) / cell_width;
        const auto last = static_cast<unsigned>(x1 - 1) / cell_width;  // at most 63 cells after first
        const std::uint64_t columns = (~0ull >> (63 - (last - first))) << first;
        const auto last_row = static_cast<unsigned>(y1 - 1) / cell_height;
        for (auto row = static_cast<unsigned>(y0) / cell_height; row <= last_row; ++row) touched_[row] |= columns;
    }
    // The cells the last clear_cells refills, one word per row of cells.
    const CellRows& cleared() const { return cleared_; }

    // The cells that may differ from what the frame held at the last call
    // (every cell drawn or cleared since), and counting starts afresh; false
    // when any pixel may have changed (a clear of the whole frame, a frame
    // forgotten), changed then left as it was.
    bool take_changes(CellRows& changed);

private:
    bool known_ = false;   // every unmarked cell holds colour_
    bool all_changed_ = true;  // since the last take_changes
    Pixel colour_ = 0;
    CellRows touched_{};
    CellRows cleared_{};
    CellRows changed_{};   // cells touched before the last clear, since the last take_changes
};

// Rectangles of the frame, in pixels, that together cover every changed
// cell (one word per row of cells, bit c for the cell at column c): runs of
// cells along a row, joined across gaps narrower than two cells, and runs of
// the same columns in the rows below joined into one. Replaces areas'
// contents; keeps its room.
void changed_areas(const CellRows& changed, std::vector<Rect>& areas);

}  // namespace ombrast::platform

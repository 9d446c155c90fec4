#pragma once
// The frame scaled to the size it is shown at, by our own loops: a window of
// any size gets a picture of its own size, so the display only copies it.
//
// Each output pixel takes the source pixels it covers, weighted by how much
// of it each covers: where the scale is a whole number every output pixel
// lies inside one source pixel and is that pixel exactly (nearest); at any
// other scale only the output pixels across a source pixel's edge mix the
// two, so edges stay sharp and nothing shimmers as it moves.

#include <cstdint>
#include <vector>

#include "platform/drawing/compositor.hpp"

namespace ombrast::platform {

// The part of an output pixel the next source pixel covers, out of this.
inline constexpr int scale_weight_one = 128;

// Where output pixel i of a line of `to` pixels takes its colour from a line
// of `from` pixels: source pixel `index` mixed with index + 1 (index itself
// at the line's end) by weight / scale_weight_one.
struct ScaleTap {
    std::int32_t index = 0;
    std::int32_t weight = 0;
};
std::vector<ScaleTap> scale_taps(int from, int to);

class FrameScaler {
public:
    // The picture's size, at least 1 x 1; allocates only when it changes.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // Scales the source (screen_width x screen_height, pitch pixels apart)
    // into the picture at dst, dst_pitch pixels apart; writes exactly
    // width() x height() pixels.
    void scale(const Pixel* source, int pitch, Pixel* dst, int dst_pitch);
    // As scale, for the picture's pixels that take anything from the source
    // pixels in `part`: writes them, the same pixels scale would, and returns
    // where they lie in the picture (a little wider, to whole groups of
    // eight columns; empty when the part takes none).
    Rect scale_part(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, const Rect& part);
    // As scale_part, for the picture's rows first_row..last_row - 1 alone
    // (one band of the picture); returns what it wrote.
    Rect scale_part(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, const Rect& part, int first_row,
                    int last_row);
    // Where scale_part writes for the part, without scaling.
    Rect reach(const Rect& part) const;

private:
    // Output rows [y0, y1) by columns [x0, x1).
    void scale_block(const Pixel* source, int pitch, Pixel* dst, int dst_pitch, int x0, int x1, int y0, int y1);
    // Source row y scaled across into a slot's row, once per block at most.
    const Pixel* across(const Pixel* source, int pitch, int y, int slot, int x0, int x1);
    // Output columns [x0, x1) of a source row; x0 a multiple of eight.
    void across_row(const Pixel* src, Pixel* out, int x0, int x1) const;

    int width_ = 0, height_ = 0;
    std::vector<std::int32_t> column_index_;   // per output column
    std::vector<std::int32_t> column_weight_;
    std::vector<std::int32_t> group_first_;    // per eight columns: the first one's source pixel
    std::vector<std::int32_t> column_offset_;  // per column: its source pixel less its group's first
    bool grown_ = false;                       // every group within eight source pixels
    bool same_size_ = false;                   // 1024x768: rows copied as they are
    std::vector<ScaleTap> rows_;               // per output row
    // Per source column (row): the first output column (row) that takes
    // anything from it, and one past the last; an untaken source pixel gets
    // an empty range between its neighbours'.
    std::vector<std::int32_t> column_from_, column_to_, row_from_, row_to_;
    std::vector<Pixel> scaled_rows_[2];        // two source rows scaled across
    int scaled_row_of_[2] = {-1, -1};          // which source row each holds
};

}  // namespace ombrast::platform

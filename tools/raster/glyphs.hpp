#pragma once
// Vector glyphs drawn without fonts: seven-segment digits, the slash of the
// life display, and a few symbols for the level previews.

#include "raster.hpp"

namespace ombrast::art {

// Where a seven-segment glyph sits: its box (top-left, size), the bar
// thickness, the gap between neighbouring bars and the italic lean (pixels of
// horizontal shift per pixel of height, positive leans right).
struct SegmentBox {
    Vec2 origin;
    Vec2 size;
    float thickness = 4;
    float gap = 1;
    float lean = 0;
};

// The lit bars of a digit 0..9 (anything else lights nothing).
Sdf digit_glyph(char digit, const SegmentBox& box);
// All seven bars, for the faint unlit segments of a display.
Sdf all_segments(const SegmentBox& box);
// The bars of a digit that are off.
Sdf unlit_segments(char digit, const SegmentBox& box);
// A slash across the box, from bottom left to top right.
Sdf slash_glyph(const SegmentBox& box);
// The endless sign: a figure eight lying on its side, as a stroke.
Sdf infinity_glyph(Vec2 centre, float half_width, float stroke);

}  // namespace ombrast::art

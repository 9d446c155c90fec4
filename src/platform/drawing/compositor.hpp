#pragma once
// The frame the game draws into, and the loops that compose it: one 1024x768
// buffer of 32-bit pixels 0xAARRGGBB (bytes B, G, R, A in memory, what SDL
// calls ARGB8888), so the window can take it as it is.
//
// Blending is "over" with straight alpha and integer arithmetic rounded
// exactly: a source alpha a (0..255, the texel's alpha times the draw's alpha,
// rounded) gives out = round((src * a + dst * (255 - a)) / 255) per channel.
// Opaque texels (a = 255) therefore copy exactly and transparent ones leave
// the frame alone. The SSE2 loops and the plain loops compute the same
// integers, so every processor gets the same pixels. The frame's alpha byte
// is always 255.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrast::platform {

using Pixel = std::uint32_t;

constexpr Pixel opaque_black = 0xff000000u;

// A source image: straight alpha, row after row, width pixels per row.
// Colour-key pixels carry alpha 0 with their colour kept for opaque copies.
struct Texels {
    const Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Point {
    int x = 0, y = 0;
};

// A view of the pixels drawn into: the whole frame, or one band of its rows
// (rows first_row..last_row - 1 are touched, coordinates stay the frame's).
struct Target {
    Pixel* pixels = nullptr;  // row 0 of the frame
    int width = 0;
    int height = 0;
    int first_row = 0;
    int last_row = 0;
    int pitch = 0;  // pixels from one row's start to the next's, at least width; 0: width
};

// Colour 0xBBGGRR of the game to an opaque frame pixel.
inline Pixel frame_pixel(std::uint32_t bgr) {
    return opaque_black | ((bgr & 0xffu) << 16) | (bgr & 0xff00u) | ((bgr >> 16) & 0xffu);
}

// The frame's pixel back in the game's colour 0xBBGGRR.
inline std::uint32_t game_colour(Pixel p) {
    return ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
}

void fill_rect(const Target& t, Rect r, Pixel colour);
void plot_points(const Target& t, const Point* points, int count, Pixel colour);
// The source part copied as it is, colour-key pixels included (opaque).
void copy_opaque(const Target& t, const Texels& src, Rect part, int x, int y);
// The source part blended into dst, scaled to dst's size by nearest sample
// (the sample of destination column i is source column (i * 2 + 1) * w / (2 * dw)).
void blend_scaled(const Target& t, const Texels& src, Rect part, Rect dst, int alpha);
// The source part scaled to dst's size and turned clockwise by whole degrees
// about dst's centre, by inverse mapping of every covered pixel's centre.
void blend_turned(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha);
// The pixels x0..x1 - 1 by y0..y1 - 1 that blend_turned may write for dst
// turned by degrees (not cut to any frame).
void turned_reach(Rect dst, int degrees, long long& x0, long long& y0, long long& x1, long long& y1);
// One row of a turned draw's samples: n pixels from column first of its
// reach (turned_reach) on.
struct TurnedRow {
    std::int32_t first = 0;
    std::int32_t n = 0;
};
// The samples blend_turned takes for dst turned by degrees (not a whole
// turn) over its whole reach, row after row: rows gets one TurnedRow per row
// of the reach, out the rows' samples one after another. The samples do not
// depend on where dst lies as long as the frame's left edge does not cut the
// reach (the first sample of a cut row is computed where the cut falls).
// Transparent samples at either end of a row are left out, since they leave
// the frame as it is. rows and out need room for the reach's height and
// area; returns the number of samples written.
std::size_t turned_samples(const Texels& src, Rect part, Rect dst, int degrees, TurnedRow* rows, Pixel* out);
// The same samples taken one at a time and blended by the plain row loop
// (unturned draws go to blend_scaled as above): the reference for the
// vector loops.
void blend_turned_plain(const Target& t, const Texels& src, Rect part, Rect dst, int degrees, int alpha);

// A small source image made ready for blending with one draw alpha: a
// header of eight 16-bit lanes (the first says whether the image is a spark's
// disc, 10 x 10 and transparent outside it, whose rows the blend then cuts
// to the disc), then per pixel four 16-bit lanes in the frame's byte order,
// B, G, R times the pixel's alpha a plus 128 (the rounding of the division
// by 255) and, in the last lane, 255 - a (a = the texel's alpha times the
// draw's, rounded). Blending from it gives exactly the pixels of
// blend_scaled, with a multiply and an add per channel less; sparks and
// shots are drawn so.
void make_weights(const Texels& src, unsigned alpha, std::vector<std::uint16_t>& out);
void blend_weighted(const Target& t, const std::uint16_t* weights, int width, int height, int x, int y);
// The part of the weighted sprite (width x height) with its top left at x, y:
// exactly the pixels of blend_scaled at the part's own size. A part not
// wholly within the sprite draws nothing.
void blend_weighted_part(const Target& t, const std::uint16_t* weights, int width, int height, Rect part, int x, int y);
// The same weighted sprite blended at each of count top-left corners, in order.
void blend_weighted_at(const Target& t, const std::uint16_t* weights, int width, int height, const Point* at,
                       std::size_t count);

// One row of n source pixels blended over n frame pixels with the draw's
// alpha (0..255): the loop behind every blended draw (SSE2 where the
// processor has it), and the plain loop that gives the same pixels.
void blend_row(Pixel* dst, const Pixel* src, int n, unsigned alpha);
void blend_row_plain(Pixel* dst, const Pixel* src, int n, unsigned alpha);

}  // namespace ombrast::platform

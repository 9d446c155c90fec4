/*
 * Builds seven-segment digits, a slash and a lying figure eight as distance functions for a canvas
 * to paint. A digit is looked up as a string of bar letters, each letter becomes a six-cornered
 * polygon, and the polygons are united into one shape. The lean is applied to corner and end
 * points before a shape is built, so the finished fields need no further transform.
 */
#include "glyphs.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace ombrast::art {
namespace {

// Bars in the usual order a (top), b (upper right), c (lower right),
// d (bottom), e (lower left), f (upper left), g (middle).
constexpr std::array<const char*, 10> lit_bars{
    "abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg",
};

// Shears about the middle row of the box, which stays in place. With a lean of 0.1 and a height of
// 40, the top edge moves 2 pixels right and the bottom edge 2 pixels left.
Vec2 leaned(Vec2 p, const SegmentBox& box) {
    const float mid = box.origin.y + box.size.y * 0.5f;
    return {p.x - (p.y - mid) * box.lean, p.y};
}

// A bar with pointed ends from a to b (horizontal or vertical), leaned.
Sdf bar(Vec2 a, Vec2 b, const SegmentBox& box) {
    const float h = box.thickness * 0.5f;
    std::vector<Vec2> v;
    // Exact comparison works here because bar_named passes the very same value for both ends of a
    // horizontal bar.
    if (a.y == b.y) {
        v = {{a.x - h, a.y}, {a.x, a.y - h}, {b.x, b.y - h}, {b.x + h, b.y}, {b.x, b.y + h}, {a.x, a.y + h}};
    } else {
        v = {{a.x, a.y - h}, {a.x + h, a.y}, {b.x + h, b.y}, {b.x, b.y + h}, {b.x - h, b.y}, {a.x - h, a.y}};
    }
    for (Vec2& p : v) p = leaned(p, box);
    return polygon(std::move(v));
}

Sdf bar_named(char name, const SegmentBox& box) {
    const float h = box.thickness * 0.5f;
    const float x0 = box.origin.x + h;
    const float x1 = box.origin.x + box.size.x - h;
    const float y0 = box.origin.y + h;
    const float y2 = box.origin.y + box.size.y - h;
    const float y1 = (y0 + y2) * 0.5f;
    // The pointed tips reach h beyond the end points, so adding h leaves exactly the gap: with
    // thickness 4 and gap 1, g is 3 and the tip lies 1 pixel from the crossing bar's centre line.
    const float g = box.gap + h;  // bars stop short of the corners
    switch (name) {
        case 'a': return bar({x0 + g, y0}, {x1 - g, y0}, box);
        case 'b': return bar({x1, y0 + g}, {x1, y1 - g}, box);
        case 'c': return bar({x1, y1 + g}, {x1, y2 - g}, box);
        case 'd': return bar({x0 + g, y2}, {x1 - g, y2}, box);
        case 'e': return bar({x0, y1 + g}, {x0, y2 - g}, box);
        case 'f': return bar({x0, y0 + g}, {x0, y1 - g}, box);
        default: return bar({x0 + g, y1}, {x1 - g, y1}, box);
    }
}

Sdf bars(const std::string& names, const SegmentBox& box) {
    Sdf shape = [](Vec2) { return 1e9f; };
    for (char n : names) shape = unite(shape, bar_named(n, box));
    return shape;
}

}  // namespace

Sdf digit_glyph(char digit, const SegmentBox& box) {
    if (digit < '0' || digit > '9') return [](Vec2) { return 1e9f; };
    return bars(lit_bars[static_cast<std::size_t>(digit - '0')], box);
}

Sdf all_segments(const SegmentBox& box) { return bars("abcdefg", box); }

Sdf unlit_segments(char digit, const SegmentBox& box) {
    std::string off;
    // Takes the complement of the digit's bars, so '1' with "bc" gives "adefg".
    const std::string lit = (digit >= '0' && digit <= '9') ? lit_bars[static_cast<std::size_t>(digit - '0')] : "";
    for (char n : std::string("abcdefg")) {
        if (lit.find(n) == std::string::npos) off += n;
    }
    return bars(off, box);
}

Sdf slash_glyph(const SegmentBox& box) {
    const float h = box.thickness * 0.5f;
    // Insetting by h makes room for the round caps inside the box, before the lean shifts them.
    const Vec2 a = leaned({box.origin.x + h, box.origin.y + box.size.y - h}, box);
    const Vec2 b = leaned({box.origin.x + box.size.x - h, box.origin.y + h}, box);
    return segment(a, b, box.thickness);
}

Sdf infinity_glyph(Vec2 c, float half_width, float stroke) {
    // Lemniscate of Bernoulli sampled as a closed polyline.
    std::vector<Vec2> pts;
    constexpr int steps = 96;
    for (int i = 0; i < steps; ++i) {
        // Stops one step short of a full turn, since the closed polyline joins the last point to
        // the first.
        const float t = 2.0f * std::numbers::pi_v<float> * i / steps;
        const float s = std::sin(t);
        const float k = std::cos(t);
        const float d = 1.0f + s * s;
        pts.push_back({c.x + half_width * k / d, c.y + half_width * s * k / d * 1.15f});
    }
    return polyline(pts, stroke, true);
}

}  // namespace ombrast::art

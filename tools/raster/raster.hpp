#pragma once
// A small raster toolkit for drawing the game's art: shapes as signed distance
// fields (negative inside, in pixels), painted onto a floating-point canvas
// with analytic anti-aliasing. The canvas holds premultiplied RGBA in 0..1;
// pixel (i, j) covers the square [i, i+1) x [j, j+1), so its centre is at
// (i + 0.5, j + 0.5) and an image of size w x h is centred on (w/2, h/2).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/files/image.hpp"

namespace ombrast::art {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float length(Vec2 v);
float dot(Vec2 a, Vec2 b);
// The point at distance r from c in direction deg (0 up, clockwise, as the game turns).
Vec2 polar(Vec2 c, float r, float deg);
// p turned by deg clockwise about c.
Vec2 rotate_about(Vec2 p, Vec2 c, float deg);

// Straight (not premultiplied) colour, components 0..1.
struct Rgb {
    float r = 0, g = 0, b = 0;
};
// From the usual 0xRRGGBB notation (not the game's packed red + green*256 + blue*65536).
Rgb rgb(std::uint32_t hex);
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float s);
inline const Rgb white{1, 1, 1};
inline const Rgb black{0, 0, 0};

// ---- shapes ---------------------------------------------------------------
using Sdf = std::function<float(Vec2)>;

Sdf circle(Vec2 c, float r);
// A ring of the given stroke width centred on radius r.
Sdf ring(Vec2 c, float r, float width);
// A straight stroke with round caps.
Sdf segment(Vec2 a, Vec2 b, float width);
// A polyline of round-capped strokes.
Sdf polyline(const std::vector<Vec2>& points, float width, bool closed = false);
// A filled polygon (any winding, may be concave).
Sdf polygon(std::vector<Vec2> points);
// An axis-aligned box with rounded corners; half is the half size.
Sdf box(Vec2 c, Vec2 half, float corner = 0);
// A regular polygon with n corners, the first pointing in direction deg.
Sdf regular(Vec2 c, float r, int n, float deg = 0);
// An arc of a ring from deg0 to deg1 (clockwise from up), round-capped.
Sdf arc(Vec2 c, float r, float deg0, float deg1, float width);

Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
// Grows the shape by k pixels (shrinks for negative k).
Sdf inflate(Sdf a, float k);
// The outline of a shape as a stroke of the given width centred on its edge.
Sdf outline(Sdf a, float width);
// The shape turned by deg clockwise about c.
Sdf rotated(Sdf a, Vec2 c, float deg);
// n copies turned evenly about c.
Sdf radial_copies(Sdf a, Vec2 c, int n);
// The shape and its mirror image across the vertical line x = cx.
Sdf mirrored_x(Sdf a, float cx);

// ---- paints ---------------------------------------------------------------
using Paint = std::function<Rgb(Vec2)>;
Paint solid(Rgb c);
// inner at c, outer at radius r and beyond.
Paint radial(Vec2 c, float r, Rgb inner, Rgb outer);
// c0 at a, c1 at b, clamped beyond.
Paint linear(Vec2 a, Vec2 b, Rgb c0, Rgb c1);

// ---- canvas ---------------------------------------------------------------
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 centre() const { return {width_ * 0.5f, height_ * 0.5f}; }

    // With the alpha locked, every operation changes colour only: the
    // silhouette stays exactly as it is (decorations that must not change the
    // outline, so that bodies sharing one hit-flash image share one shape).
    void lock_alpha(bool locked) { alpha_locked_ = locked; }

    // Shape with an anti-aliased edge, composited over what is there.
    void fill(const Sdf& shape, const Paint& paint, float opacity = 1);
    void fill(const Sdf& shape, Rgb colour, float opacity = 1) { fill(shape, solid(colour), opacity); }
    // Soft light around a shape (full strength inside, Gaussian falloff of the
    // given radius outside), composited under-or-over like a translucent fill.
    void glow(const Sdf& shape, Rgb colour, float radius, float strength);
    // Light added on top (brightens, and on transparent pixels makes them visible).
    void add(const Sdf& shape, Rgb colour, float opacity = 1);
    void add_glow(const Sdf& shape, Rgb colour, float radius, float strength);
    // Neon stroke: a wide soft halo, the coloured tube and a whitish hot core.
    void neon(const Sdf& stroke, Rgb colour, float halo = 3, float halo_strength = 0.55f);
    // Fades alpha to 0 towards the inscribed circle so that a turned image shows no square edge.
    void fade_outside_circle(float radius, float soft = 1.5f);
    // Makes the outermost ring of pixels, width pixels deep, transparent.
    void clear_border(int width);
    // Draws another canvas over this one with its top-left corner at (x, y).
    void draw(const Canvas& other, int x, int y, float opacity = 1);

    // Straight-alpha RGBA. A visible pixel never carries the colour key's RGB,
    // which the game would skip; invisible pixels are black.
    platform::Image to_image() const;
    // An opaque image for colour-keyed drawing: pixels with alpha below the
    // threshold become exactly magenta, every other pixel is composited over
    // black (edges fade to black, never to magenta) and kept off the key.
    platform::Image to_keyed_image(float threshold = 0.06f) const;
    // The canvas composited over a solid background, fully opaque.
    platform::Image to_opaque_image(Rgb background) const;

    float alpha_at(int x, int y) const { return px_[index(x, y) + 3]; }

    friend Canvas canvas_from(const platform::Image& image);

private:
    using Field = std::function<float(Vec2)>;
    void composite(const Field& opacity, const Paint& paint, bool additive);
    std::size_t index(int x, int y) const { return (static_cast<std::size_t>(y) * width_ + x) * 4; }

    int width_;
    int height_;
    bool alpha_locked_ = false;
    std::vector<float> px_;  // premultiplied r, g, b, a
};

// The white silhouette of an image: the same alpha, RGB white where visible.
platform::Image silhouette_of(const platform::Image& image);

// A canvas holding an image's pixels (straight alpha in).
Canvas canvas_from(const platform::Image& image);

// Box-filtered reduction of an image to the given size.
platform::Image scaled_down(const platform::Image& image, int width, int height);

// Deterministic pseudo-random value 0..1 for a lattice point (for static and stars).
float hash01(int x, int y, int salt);

}  // namespace ombrast::art

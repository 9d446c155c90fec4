/*
 * Paints shapes given as signed distance functions onto a float canvas and turns the result into
 * 8-bit images. Shapes and paints are closures that own copies of their data, so they can be
 * nested freely and are evaluated only while pixels are painted. Fills, glows and added light turn
 * distance into an opacity and share one compositing loop, which samples pixel centres and works
 * on premultiplied colour. The exports read the canvas without changing it and differ in how they
 * treat alpha and the magenta key. The helpers near the end work on finished images, whose colour
 * is straight.
 */
#include "raster.hpp"
#include "state/angles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ombrast::art {
namespace {

constexpr float deg_to_rad = std::numbers::pi_v<float> / 180.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Clamping comes first because added light can push a channel above 1, which would not fit in a
// byte.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(nearest(clamp01(v) * 255.0f)); }

// Game-style angle of a vector: 0 up, growing clockwise, 0..360.
float angle_of(Vec2 v) {
    // The swapped arguments put zero at the top: up (0, -1) gives 0 and right (1, 0) gives 90. The
    // left half comes out negative, so left goes from -90 to 270.
    float a = std::atan2(v.x, -v.y) / deg_to_rad;
    return a < 0 ? a + 360.0f : a;
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float len2 = dot(ba, ba);
    // h is the position of the nearest point along the segment, held to 0..1 so that the ends act
    // as round caps. A segment of zero length falls back to the distance from a.
    const float h = len2 > 0 ? clamp01(dot(pa, ba) / len2) : 0.0f;
    return length(pa - ba * h);
}

}  // namespace

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Vec2 polar(Vec2 c, float r, float deg) {
    const float a = deg * deg_to_rad;
    return {c.x + std::sin(a) * r, c.y - std::cos(a) * r};
}

Vec2 rotate_about(Vec2 p, Vec2 c, float deg) {
    const float a = deg * deg_to_rad;
    const float s = std::sin(a);
    const float k = std::cos(a);
    const Vec2 d = p - c;
    // Clockwise on screen (y grows downwards).
    return {c.x + d.x * k - d.y * s, c.y + d.x * s + d.y * k};
}

// Bits above the lowest 24 are ignored. For example, 0xff8000 gives red 1, green 128/255 and blue
// 0.
Rgb rgb(std::uint32_t hex) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f};
}

// t is not clamped here, so the gradient paints clamp it before they call.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }

// ---- shapes ---------------------------------------------------------------

Sdf circle(Vec2 c, float r) {
    return [=](Vec2 p) { return length(p - c) - r; };
}

Sdf ring(Vec2 c, float r, float width) {
    return [=](Vec2 p) { return std::fabs(length(p - c) - r) - width * 0.5f; };
}

Sdf segment(Vec2 a, Vec2 b, float width) {
    return [=](Vec2 p) { return segment_distance(p, a, b) - width * 0.5f; };
}

// The points are copied into the closure, so the caller's vector may go away. One point draws a
// dot, and an empty list gives a huge distance that paints nothing. Closing needs more than two
// points, since with two the closing edge would retrace the only segment.
Sdf polyline(const std::vector<Vec2>& points, float width, bool closed) {
    return [points, width, closed](Vec2 p) {
        float d = 1e9f;
        const std::size_t n = points.size();
        if (n == 1) return length(p - points[0]) - width * 0.5f;
        for (std::size_t i = 0; i + 1 < n; ++i) d = std::min(d, segment_distance(p, points[i], points[i + 1]));
        if (closed && n > 2) d = std::min(d, segment_distance(p, points[n - 1], points[0]));
        return d - width * 0.5f;
    };
}

// Finds the smallest squared distance to an edge, taking one square root at the end, while the
// sign flips at each edge crossing. It needs at least one point, because v[0] is read first, and
// neighbouring points must differ, because h divides by the squared edge length.
Sdf polygon(std::vector<Vec2> v) {
    return [v = std::move(v)](Vec2 p) {
        const std::size_t n = v.size();
        float d = dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const Vec2 e = v[j] - v[i];
            const Vec2 w = p - v[i];
            const float h = clamp01(dot(w, e) / dot(e, e));
            const Vec2 b = w - e * h;
            d = std::min(d, dot(b, b));
            const bool c1 = p.y >= v[i].y;
            const bool c2 = p.y < v[j].y;
            const bool c3 = e.x * w.y > e.y * w.x;
            // Counts crossings of a horizontal ray, for edges going up as well as down, which is
            // why the winding does not matter. The pairing of >= with < makes a corner at exactly
            // the height of p count for one of two edges passing through it, not both.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}

Sdf box(Vec2 c, Vec2 half, float corner) {
    return [=](Vec2 p) {
        // Measures from an inner box shrunk by the corner radius, which is taken off again at the
        // end. With half size 10 x 5 and corner 2, a point 13 to the right of the centre gives qx
        // 5 and qy -3, so the result is 5 + 0 - 2 = 3.
        const float qx = std::fabs(p.x - c.x) - half.x + corner;
        const float qy = std::fabs(p.y - c.y) - half.y + corner;
        const float outside = length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
        return outside + std::min(std::max(qx, qy), 0.0f) - corner;
    };
}

Sdf regular(Vec2 c, float r, int n, float deg) {
    std::vector<Vec2> v;
    for (int i = 0; i < n; ++i) v.push_back(polar(c, r, deg + 360.0f * i / n));
    return polygon(std::move(v));
}

// deg1 must not be less than deg0, so an arc across the top is written 350 to 370, not 350 to 10.
// A point at angle 5 then has rel = 5 - 350 + 360 = 15, which lies within the span of 20. Points
// outside the span measure to the nearer end, which makes the round caps.
Sdf arc(Vec2 c, float r, float deg0, float deg1, float width) {
    const float span = deg1 - deg0;
    const Vec2 e0 = polar(c, r, deg0);
    const Vec2 e1 = polar(c, r, deg1);
    return [=](Vec2 p) {
        float rel = std::fmod(angle_of(p - c) - deg0, 360.0f);
        if (rel < 0) rel += 360.0f;
        if (rel <= span) return std::fabs(length(p - c) - r) - width * 0.5f;
        return std::min(length(p - e0), length(p - e1)) - width * 0.5f;
    };
}

Sdf unite(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::min(a(p), b(p)); };
}
// The larger value keeps the sign right, but outside a corner formed by the two edges it can be
// less than the true distance, so a glow reaches a little further there.
Sdf intersect(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}
Sdf subtract(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}
Sdf inflate(Sdf a, float k) {
    return [=](Vec2 p) { return a(p) - k; };
}
Sdf outline(Sdf a, float width) {
    return [=](Vec2 p) { return std::fabs(a(p)) - width * 0.5f; };
}
// Turns the sample point backwards, which turns the shape forwards.
Sdf rotated(Sdf a, Vec2 c, float deg) {
    return [=](Vec2 p) { return a(rotate_about(p, c, -deg)); };
}
Sdf radial_copies(Sdf a, Vec2 c, int n) {
    const float sector = 360.0f / n;
    return [=](Vec2 p) {
        // Fold the point into the sector around "up", where the original lies.
        const float ang = angle_of(p - c);
        // k is the number of the copy whose sector holds the point. With n = 4 the sector is 90
        // degrees, so a point at 100 gets k = 1 and is turned back to 10. The shape is evaluated
        // just once, so the original should fit in its sector around "up"; parts reaching past it
        // are cut off.
        const float k = std::floor((ang + sector * 0.5f) / sector);
        return a(rotate_about(p, c, -k * sector));
    };
}
Sdf mirrored_x(Sdf a, float cx) {
    // Both sides are evaluated instead of folding the point, so the original may cross the mirror
    // line.
    return [=](Vec2 p) { return std::min(a(p), a({2 * cx - p.x, p.y})); };
}

// ---- paints ---------------------------------------------------------------

Paint solid(Rgb c) {
    return [=](Vec2) { return c; };
}
Paint radial(Vec2 c, float r, Rgb inner, Rgb outer) {
    return [=](Vec2 p) { return mix(inner, outer, clamp01(length(p - c) / r)); };
}
Paint linear(Vec2 a, Vec2 b, Rgb c0, Rgb c1) {
    // a and b must differ, because their squared distance is the divisor below. Projecting onto ab
    // makes the colour constant along lines at right angles to it.
    const Vec2 ab = b - a;
    const float len2 = dot(ab, ab);
    return [=](Vec2 p) { return mix(c0, c1, clamp01(dot(p - a, ab) / len2)); };
}

// ---- canvas ---------------------------------------------------------------

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

// Each branch blends premultiplied colour. With the alpha locked, the paint is also scaled by the
// alpha already there, so a transparent pixel receives no light and a half-covered edge receives
// half. Unlocked additive light raises alpha like a normal fill but does not dim the colour below,
// so colour may end up larger than alpha; the exports clamp it.
void Canvas::composite(const Field& opacity, const Paint& paint, bool additive) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Vec2 p{x + 0.5f, y + 0.5f};
            const float o = opacity(p);
            // Also saves evaluating the paint for pixels the shape does not touch.
            if (o <= 0.0f) continue;
            const Rgb c = paint(p);
            float* d = &px_[index(x, y)];
            if (alpha_locked_) {
                if (additive) {
                    d[0] += c.r * o * d[3];
                    d[1] += c.g * o * d[3];
                    d[2] += c.b * o * d[3];
                } else {
                    d[0] = d[0] * (1 - o) + c.r * d[3] * o;
                    d[1] = d[1] * (1 - o) + c.g * d[3] * o;
                    d[2] = d[2] * (1 - o) + c.b * d[3] * o;
                }
            } else if (additive) {
                d[0] += c.r * o;
                d[1] += c.g * o;
                d[2] += c.b * o;
                d[3] += o * (1 - d[3]);
            } else {
                d[0] = c.r * o + d[0] * (1 - o);
                d[1] = c.g * o + d[1] * (1 - o);
                d[2] = c.b * o + d[2] * (1 - o);
                d[3] = o + d[3] * (1 - o);
            }
        }
    }
}

void Canvas::fill(const Sdf& shape, const Paint& paint, float opacity) {
    // Treats the distance at the pixel centre as coverage: 0.5 on the edge itself, 1 from half a
    // pixel inside and 0 from half a pixel outside.
    composite([&](Vec2 p) { return clamp01(0.5f - shape(p)) * opacity; }, paint, false);
}

namespace {
float glow_falloff(float d, float radius, float strength) {
    if (d <= 0) return strength;
    const float t = d / radius;
    // The radius is a falloff scale, not a limit: about 37% of the strength is left at one radius
    // and about 2% at two.
    return strength * std::exp(-t * t);
}
}  // namespace

void Canvas::glow(const Sdf& shape, Rgb colour, float radius, float strength) {
    composite([&](Vec2 p) { return glow_falloff(shape(p), radius, strength); }, solid(colour), false);
}

void Canvas::add(const Sdf& shape, Rgb colour, float opacity) {
    composite([&](Vec2 p) { return clamp01(0.5f - shape(p)) * opacity; }, solid(colour), true);
}

void Canvas::add_glow(const Sdf& shape, Rgb colour, float radius, float strength) {
    composite([&](Vec2 p) { return glow_falloff(shape(p), radius, strength); }, solid(colour), true);
}

// The order matters, since each layer covers the one before. The core is the stroke shrunk by 1
// pixel on each side, so a stroke 4 wide gets a core 2 wide, and a stroke 2 wide only a
// half-strength line.
void Canvas::neon(const Sdf& stroke, Rgb colour, float halo, float halo_strength) {
    glow(stroke, colour, halo, halo_strength);
    fill(stroke, colour);
    fill(inflate(stroke, -1.0f), mix(colour, white, 0.6f));
}

void Canvas::fade_outside_circle(float radius, float soft) {
    const Vec2 c = centre();
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float d = length(Vec2{x + 0.5f, y + 0.5f} - c);
            const float k = clamp01((radius - d) / soft);
            if (k >= 1.0f) continue;
            // Smoothstep eases both ends of the fade. Pixels nearer than radius - soft are left
            // alone and those beyond radius become 0; all four channels are scaled together so the
            // colour stays premultiplied.
            const float s = k * k * (3 - 2 * k);
            float* px = &px_[index(x, y)];
            for (int i = 0; i < 4; ++i) px[i] *= s;
        }
    }
}

void Canvas::clear_border(int width) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (x >= width && y >= width && x < width_ - width && y < height_ - width) continue;
            for (int i = 0; i < 4; ++i) px_[index(x, y) + static_cast<std::size_t>(i)] = 0;
        }
    }
}

// Clips per pixel, so the offset may be negative or reach past the edges. Opacity scales the
// source colour as well as its alpha, because the colour is premultiplied.
void Canvas::draw(const Canvas& other, int ox, int oy, float opacity) {
    for (int y = 0; y < other.height_; ++y) {
        const int ty = y + oy;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < other.width_; ++x) {
            const int tx = x + ox;
            if (tx < 0 || tx >= width_) continue;
            const float* s = &other.px_[other.index(x, y)];
            float* d = &px_[index(tx, ty)];
            const float a = s[3] * opacity;
            for (int i = 0; i < 3; ++i) d[i] = s[i] * opacity + d[i] * (1 - a);
            if (!alpha_locked_) d[3] = a + d[3] * (1 - a);
        }
    }
}

namespace {
// The game skips pixels whose colour is the key, so no visible pixel may carry it.
void keep_off_key(std::uint8_t* p) {
    // One step down in red and blue cannot be seen but no longer equals the key.
    if (p[0] == 0xff && p[1] == 0x00 && p[2] == 0xff) p[0] = p[2] = 0xfe;
}
}  // namespace

platform::Image Canvas::to_image() const {
    platform::Image out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float* s = &px_[index(x, y)];
            std::uint8_t* d = out.at(x, y);
            const std::uint8_t a = to_byte(s[3]);
            // Testing the rounded byte drops pixels too faint to show and also keeps the division
            // by alpha below away from zero.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            for (int i = 0; i < 3; ++i) d[i] = to_byte(s[i] / s[3]);
            d[3] = a;
            // Must follow the division, since the key is compared with the final straight colour.
            keep_off_key(d);
        }
    }
    return out;
}

platform::Image Canvas::to_keyed_image(float threshold) const {
    platform::Image out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float* s = &px_[index(x, y)];
            std::uint8_t* d = out.at(x, y);
            d[3] = 0xff;
            if (s[3] < threshold) {
                d[0] = 0xff;
                d[1] = 0x00;
                d[2] = 0xff;
                continue;
            }
            // Premultiplied colour written as it is equals the colour over black: white at alpha
            // 0.4 becomes 102.
            for (int i = 0; i < 3; ++i) d[i] = to_byte(s[i]);
            keep_off_key(d);
        }
    }
    return out;
}

platform::Image Canvas::to_opaque_image(Rgb background) const {
    platform::Image out(width_, height_);
    const float bg[3] = {background.r, background.g, background.b};
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float* s = &px_[index(x, y)];
            std::uint8_t* d = out.at(x, y);
            for (int i = 0; i < 3; ++i) d[i] = to_byte(s[i] + bg[i] * (1 - s[3]));
            d[3] = 0xff;
        }
    }
    return out;
}

platform::Image silhouette_of(const platform::Image& image) {
    platform::Image out(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t a = image.at(x, y)[3];
            std::uint8_t* d = out.at(x, y);
            d[0] = d[1] = d[2] = a == 0 ? 0 : 0xff;
            d[3] = a;
        }
    }
    return out;
}

// Writes the pixels directly as a friend and multiplies by alpha, as the canvas expects. Colour
// stored under fully transparent pixels is lost here.
Canvas canvas_from(const platform::Image& image) {
    Canvas c(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* s = image.at(x, y);
            const float a = s[3] / 255.0f;
            c.px_[c.index(x, y) + 0] = s[0] / 255.0f * a;
            c.px_[c.index(x, y) + 1] = s[1] / 255.0f * a;
            c.px_[c.index(x, y) + 2] = s[2] / 255.0f * a;
            c.px_[c.index(x, y) + 3] = a;
        }
    }
    return c;
}

// Averages the source area under each target pixel, weighting partly covered source pixels by
// their overlap. Going from 10 to 4 columns, target column 1 spans 2.5 to 5, so source column 2
// counts half and columns 3 and 4 count fully. Width and height must be above zero, as both are
// divisors.
platform::Image scaled_down(const platform::Image& image, int width, int height) {
    platform::Image out(width, height);
    const double sx = static_cast<double>(image.width) / width;
    const double sy = static_cast<double>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy;
        const double y1 = y0 + sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx;
            const double x1 = x0 + sx;
            double acc[4] = {0, 0, 0, 0};
            double total = 0;
            for (int j = nearest(std::floor(y0)); j < std::min<double>(y1, image.height); ++j) {
                const double wy = std::min<double>(y1, j + 1) - std::max<double>(y0, j);
                for (int i = nearest(std::floor(x0)); i < std::min<double>(x1, image.width); ++i) {
                    const double w = wy * (std::min<double>(x1, i + 1) - std::max<double>(x0, i));
                    const std::uint8_t* s = image.at(i, j);
                    const double a = s[3] / 255.0;
                    // Premultiplied, so transparent pixels add no colour.
                    acc[0] += w * s[0] * a;
                    acc[1] += w * s[1] * a;
                    acc[2] += w * s[2] * a;
                    acc[3] += w * a;
                    total += w;
                }
            }
            std::uint8_t* d = out.at(x, y);
            if (total <= 0 || acc[3] <= 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            // Dividing by the summed alpha makes the colour straight again, while the alpha itself
            // is averaged over the whole area.
            for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(nearest(std::clamp(acc[i] / acc[3], 0.0, 255.0)));
            d[3] = static_cast<std::uint8_t>(nearest(std::clamp(acc[3] / total * 255.0, 0.0, 255.0)));
        }
    }
    return out;
}

// Unsigned arithmetic makes the overflow wrap in a defined way and lets negative coordinates work.
// The result uses 24 bits, which a float holds exactly, and can reach both 0 and 1.
float hash01(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace ombrast::art

/*
 * Turns lines and circles into clipped lists of pixel positions, and draws rectangles, such lists
 * and rendered text onto an RGBA image. The two point makers append to the caller's vector without
 * clearing it, and soft_points tests bounds again, so a list made for another size stays inside
 * the image. Fills and points go through put, which writes opaque pixels and checks no bounds;
 * soft_blend_text clips for itself and mixes by alpha.
 */
#include "platform/drawing/soft_draw.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ombrast::platform {
namespace {

// Longer lines and larger circles than this are nobody's intent; they draw
// nothing rather than walking millions of pixels off the screen.
constexpr int max_extent = 1 << 16;

bool inside(int x, int y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; }

void put(Image& image, int x, int y, Rgb c) {
    std::uint8_t* p = image.at(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
}

}  // namespace

void line_points(int x, int y, int dx, int dy, int width, int height, std::vector<Point>& out) {
    if (dx < -max_extent || dx > max_extent || dy < -max_extent || dy > max_extent) return;
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const int steps = std::max(adx, ady);  // Bresenham visits steps + 1 pixels; the last is left out
    int err = adx - ady;
    int px = x;
    int py = y;
    for (int i = 0; i < steps; ++i) {
        if (inside(px, py, width, height)) out.push_back({px, py});
        // Taken once, so both tests see the same error although the first changes err. For dx 3,
        // dy 1 from (0, 0) err runs 2, 1, 3 and the pixels are (0, 0), (1, 0), (2, 1).
        const int e2 = 2 * err;
        if (e2 > -ady) {
            err -= ady;
            px += sx;
        }
        if (e2 < adx) {
            err += adx;
            py += sy;
        }
    }
}

void circle_points(int cx, int cy, int radius, int width, int height, std::vector<Point>& out) {
    if (radius < 0 || radius > max_extent) return;
    auto plot = [&](int px, int py) {
        if (inside(px, py, width, height)) out.push_back({px, py});
    };
    int x = radius;
    int y = 0;
    int err = 1 - radius;
    while (x >= y) {
        // One eighth of the circle is walked and mirrored. Points on the axes come out twice, and
        // radius 0 gives its centre eight times; soft_points writes opaque colour, so repeats
        // change nothing there.
        plot(cx + x, cy + y);
        plot(cx + y, cy + x);
        plot(cx - y, cy + x);
        plot(cx - x, cy + y);
        plot(cx - x, cy - y);
        plot(cx - y, cy - x);
        plot(cx + y, cy - x);
        plot(cx + x, cy - y);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void soft_fill_rect(Image& image, int x, int y, int w, int h, Color colour) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    // Summed in long long, since x + w may pass the int range. With x -3 and w 5, columns 0 and 1
    // are filled.
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, image.width));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, image.height));
    const Rgb c = unpack(colour);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) put(image, px, py, c);
    }
}

void soft_outline_rect(Image& image, int x, int y, int w, int h, Color colour) {
    // Without this, a height of 0 would still draw rows at y and y - 1.
    if (w <= 0 || h <= 0) return;
    soft_fill_rect(image, x, y, w, 1, colour);
    soft_fill_rect(image, x, y + h - 1, w, 1, colour);
    soft_fill_rect(image, x, y, 1, h, colour);
    soft_fill_rect(image, x + w - 1, y, 1, h, colour);
}

void soft_points(Image& image, const std::vector<Point>& points, Color colour) {
    const Rgb c = unpack(colour);
    for (const Point& p : points) {
        if (inside(p.x, p.y, image.width, image.height)) put(image, p.x, p.y, c);
    }
}

void soft_blend_text(Image& image, const Texels& text, int x, int y, Color key) {
    const Rgb k = unpack(key);
    for (int ty = 0; ty < text.height; ++ty) {
        const int py = y + ty;
        if (py < 0 || py >= image.height) continue;
        const Pixel* src = text.pixels + static_cast<std::ptrdiff_t>(ty) * text.width;
        for (int tx = 0; tx < text.width; ++tx) {
            const int px = x + tx;
            if (px < 0 || px >= image.width) continue;
            const Pixel p = src[tx];
            const std::uint8_t s[4] = {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                       static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
            const int a = s[3];
            if (a == 0) continue;
            std::uint8_t* d = image.at(px, py);
            // Copied, not mixed, or the key colour would bleed into the glyph's soft edges.
            const bool keyed = d[3] == 0 || (d[0] == k.r && d[1] == k.g && d[2] == k.b);
            if (keyed) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = static_cast<std::uint8_t>(a);
                continue;
            }
            // Straight-alpha "over": the result's alpha and its unpremultiplied colour.
            const int da = d[3];
            // At least 255, since a is not 0 here, so the division holds. With a and da both 128
            // it is 48896: colours 200 over 100 give 167, and the alpha becomes 192.
            const int out_a255 = a * 255 + da * (255 - a);  // alpha times 255
            for (int i = 0; i < 3; ++i) {
                const int num = s[i] * a * 255 + d[i] * da * (255 - a);
                d[i] = static_cast<std::uint8_t>((num + out_a255 / 2) / out_a255);
            }
            d[3] = static_cast<std::uint8_t>((out_a255 + 127) / 255);
        }
    }
}

}  // namespace ombrast::platform

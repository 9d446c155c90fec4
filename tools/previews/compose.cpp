// The preview frame: the wave reduced to 200x200, the arena's border, the
// endless sign, and the placeholder for tiles without a wave.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art/art.hpp"
#include "previews.hpp"
#include "raster/glyphs.hpp"
#include "state/angles.hpp"

namespace ombrast::previews {
namespace {

using art::Canvas;
using art::Rgb;
using art::Vec2;

const Rgb band_colour = art::rgb(0x070a12);
const Rgb arena_border = art::rgb(0x34405a);

// A reduced neon picture loses its thin lines; lifting the darker tones keeps
// small enemies readable without washing out the bright ones.
void lift(platform::Image& img) {
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            const float v = img.rgba[i + c] / 255.0f;
            const float lifted = 1.0f - std::pow(1.0f - v, 1.35f);
            img.rgba[i + c] = static_cast<std::uint8_t>(nearest(std::clamp(lifted, 0.0f, 1.0f) * 255.0f));
        }
    }
}

// Soft light around every bright spot, as the neon would glow on a real
// screen: a Gaussian blur of the picture added onto it.
void bloom(platform::Image& img, float sigma, float strength) {
    const int r = nearest(std::ceil(sigma * 3));
    std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += kernel[static_cast<std::size_t>(i + r)] = std::exp(-0.5f * i * i / (sigma * sigma));
    for (float& k : kernel) k /= sum;
    const int w = img.width, h = img.height;
    std::vector<float> across(static_cast<std::size_t>(w) * h * 3, 0.0f), blurred(across.size(), 0.0f);
    auto idx = [w](int x, int y) { return (static_cast<std::size_t>(y) * w + x) * 3; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -r; i <= r; ++i) {
                const int sx = std::clamp(x + i, 0, w - 1);
                for (int c = 0; c < 3; ++c) across[idx(x, y) + c] += kernel[static_cast<std::size_t>(i + r)] * img.at(sx, y)[c];
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -r; i <= r; ++i) {
                const int sy = std::clamp(y + i, 0, h - 1);
                for (int c = 0; c < 3; ++c) blurred[idx(x, y) + c] += kernel[static_cast<std::size_t>(i + r)] * across[idx(x, sy) + c];
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const float v = img.at(x, y)[c] + strength * blurred[idx(x, y) + c];
                img.at(x, y)[c] = static_cast<std::uint8_t>(nearest(std::min(v, 255.0f)));
            }
}

void endless_sign(Canvas& k, Vec2 at, float half_width) {
    const art::Sdf sign = art::infinity_glyph(at, half_width, 3.2f);
    const Rgb c = art::rgb(0x30dcff);
    k.glow(sign, c, 3.0f, 0.55f);
    k.fill(sign, c);
    k.fill(art::inflate(sign, -1.0f), art::mix(c, art::white, 0.7f));
}

}  // namespace

platform::Image compose_preview(const WaveShot& shot, int tile) {
    const View& v = shot.view;
    const double s = std::min(static_cast<double>(preview_size) / v.width(), static_cast<double>(preview_size) / v.height());
    const int w = std::clamp(nearest(v.width() * s), 1, preview_size);
    const int h = std::clamp(nearest(v.height() * s), 1, preview_size);
    const int ox = (preview_size - w) / 2;
    const int oy = (preview_size - h) / 2;

    platform::Image reduced = art::scaled_down(shot.pixels, w, h);
    lift(reduced);
    bloom(reduced, 2.0f, 0.7f);

    Canvas k(preview_size, preview_size);
    k.fill(art::box({preview_size * 0.5f, preview_size * 0.5f}, {preview_size * 0.5f, preview_size * 0.5f}), band_colour);
    // The area the wave covers is as dark as the arena.
    k.fill(art::box({ox + w * 0.5f, oy + h * 0.5f}, {w * 0.5f, h * 0.5f}), art::black);
    k.draw(art::canvas_from(reduced), ox, oy);

    // The screen's border, where the view reaches beyond it.
    const float ax0 = static_cast<float>(ox + (0 - v.x0) * s);
    const float ay0 = static_cast<float>(oy + (0 - v.y0) * s);
    const float ax1 = static_cast<float>(ox + (platform::screen_width - v.x0) * s);
    const float ay1 = static_cast<float>(oy + (platform::screen_height - v.y0) * s);
    k.fill(art::outline(art::box({(ax0 + ax1) * 0.5f, (ay0 + ay1) * 0.5f}, {(ax1 - ax0) * 0.5f, (ay1 - ay0) * 0.5f}), 1.0f),
           arena_border, 0.9f);

    if (tile == 0) {
        // The endless game: its sign in the band below the arena.
        const float band = static_cast<float>(preview_size - (oy + h));
        const float y = band >= 18.0f ? oy + h + band * 0.5f : preview_size - 14.0f;
        endless_sign(k, {preview_size * 0.5f, y}, 17.0f);
    }
    return k.to_opaque_image(art::black);
}

platform::Image placeholder_preview(int tile) {
    Canvas k(preview_size, preview_size);
    const Vec2 m = k.centre();
    k.fill(art::box(m, {m.x, m.y}), band_colour);
    // The arena, reduced like a real preview, with a faint grid.
    const Vec2 half{100.0f, 75.0f};
    k.fill(art::box(m, half), art::black);
    for (int i = 1; i < 8; ++i) {
        const float x = m.x - half.x + i * 25.0f;
        k.fill(art::segment({x, m.y - half.y}, {x, m.y + half.y}, 1.0f), arena_border, 0.35f);
    }
    for (int j = 1; j < 6; ++j) {
        const float y = m.y - half.y + j * 25.0f;
        k.fill(art::segment({m.x - half.x, y}, {m.x + half.x, y}, 1.0f), arena_border, 0.35f);
    }
    k.fill(art::outline(art::box(m, half), 1.0f), arena_border, 0.9f);

    // The tile number, large, in the score's colour.
    char label[8];
    std::snprintf(label, sizeof label, "%02d", std::clamp(tile, 0, 99));
    const Vec2 digit{34.0f, 68.0f};
    const float gap = 12.0f;
    const float x = m.x - digit.x - gap * 0.5f;
    for (int i = 0; i < 2; ++i) {
        art::draw_digit(k, label[i], {x + i * (digit.x + gap), m.y - digit.y * 0.5f}, digit, art::rgb(0x30dcff), 8.0f);
    }
    if (tile == 0) endless_sign(k, {m.x, 187.0f}, 17.0f);
    return k.to_opaque_image(art::black);
}

}  // namespace ombrast::previews

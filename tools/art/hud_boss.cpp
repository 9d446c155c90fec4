// The digit strips of the HUD, the boss and the "no preview" picture.
// The strips and the boss are plain sprites drawn with the magenta colour
// key: their edges fade to black and then stop hard at the key.
#include <cmath>
#include <string>

#include "art.hpp"
#include "raster/glyphs.hpp"

namespace ombrast::art {
namespace {

// Digit strips: cells of 25x50 pixels side by side from x = 0.
constexpr int cell_width = 25;
constexpr int cell_height = 50;
constexpr int boss_size = 300;
constexpr int preview_size = 200;

SegmentBox cell_box(Vec2 origin, Vec2 size, float thickness) {
    return SegmentBox{origin, size, thickness, thickness * 0.18f, 0.07f};
}

platform::Image digit_strip(const std::string& glyphs, Rgb digit_colour, Rgb slash_colour) {
    Canvas k(cell_width * static_cast<int>(glyphs.size()), cell_height);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Centred in the cell with room for the lean and the glow, so that
        // no glyph reaches into its neighbour's cell.
        const Vec2 origin{static_cast<float>(i * cell_width) + 4.25f, 5.0f};
        const char ch = glyphs[i];
        draw_digit(k, ch, origin, {16.5f, 40.0f}, ch == '/' ? slash_colour : digit_colour, 4.6f);
    }
    return k.to_keyed_image();
}

platform::Image boss() {
    Canvas k(boss_size, boss_size);
    const Vec2 m = k.centre();
    const Rgb c = colour::boss;
    const Rgb gold = colour::boss_gold;
    const Rgb shell = mix(rgb(0x0a0206), c, 0.16f);

    // Armour: a twelve-sided hull with eight gun ports around it.
    Sdf hull = regular(m, 134.0f, 12, 15.0f);
    for (int i = 0; i < 8; ++i) hull = unite(hull, circle(polar(m, 127.0f, 45.0f * i), 14.0f));
    k.glow(hull, c, 5.0f, 0.45f);
    k.fill(hull, radial(m, 134.0f, mix(shell, c, 0.08f), shell));
    k.fill(outline(hull, 3.2f), c);
    k.fill(outline(hull, 1.2f), mix(c, white, 0.6f));

    // Plates and ribs of the outer ring.
    k.fill(ring(m, 110.0f, 3.0f), c, 0.85f);
    for (int i = 0; i < 24; ++i) {
        const float a = 15.0f * i + 7.5f;
        k.fill(segment(polar(m, 90.0f, a), polar(m, 104.0f, a), 2.4f), c, 0.6f);
    }
    for (int i = 0; i < 8; ++i) {
        const Vec2 port = polar(m, 127.0f, 45.0f * i);
        k.fill(circle(port, 9.0f), rgb(0x1a0600));
        k.fill(ring(port, 9.0f, 2.2f), gold);
        k.add_glow(circle(port, 4.0f), gold, 4.0f, 0.5f);
        k.fill(circle(port, 4.0f), mix(gold, white, 0.5f));
    }

    // The rotor: gold ring with six swept blades.
    k.fill(circle(m, 84.0f), mix(rgb(0x080204), gold, 0.06f));
    k.fill(ring(m, 84.0f, 2.6f), gold);
    for (int i = 0; i < 6; ++i) {
        const float a = 60.0f * i;
        const Sdf blade = polygon({polar(m, 58.0f, a - 4.0f), polar(m, 80.0f, a + 10.0f), polar(m, 80.0f, a + 30.0f),
                                   polar(m, 58.0f, a + 20.0f)});
        k.fill(blade, mix(shell, gold, 0.18f));
        k.fill(outline(blade, 1.8f), gold, 0.9f);
    }

    // The core, the boss's only weak spot: the energy ball must reach it.
    k.fill(circle(m, 56.0f), rgb(0x0c0205));
    k.fill(ring(m, 56.0f, 3.4f), c);
    k.fill(ring(m, 56.0f, 1.2f), mix(c, white, 0.6f));
    k.add_glow(circle(m, 30.0f), c, 14.0f, 0.55f);
    k.fill(circle(m, 30.0f), radial(m, 30.0f, rgb(0xffd27a), rgb(0xd01a20)));
    k.fill(ring(m, 30.0f, 2.0f), rgb(0xffe2b0));
    k.fill(ring(m, 20.0f, 1.4f), rgb(0x5a0008), 0.7f);
    k.add_glow(circle(m, 10.0f), white, 6.0f, 0.6f);
    k.fill(circle(m, 10.0f), rgb(0xfff6e0));
    k.fade_outside_circle(boss_size * 0.5f, 3.0f);
    return k.to_keyed_image();
}

}  // namespace

void draw_digit(Canvas& k, char ch, Vec2 origin, Vec2 size, Rgb c, float thickness) {
    const SegmentBox box = cell_box(origin, size, thickness);
    if (ch == '/') {
        const Sdf s = slash_glyph(box);
        k.glow(s, c, 1.7f, 0.45f);
        k.fill(s, c);
        k.fill(inflate(s, -thickness * 0.32f), mix(c, white, 0.7f));
        return;
    }
    // The unlit bars of a real display, barely visible.
    k.fill(unlit_segments(ch, box), scale(c, 0.13f));
    const Sdf lit = digit_glyph(ch, box);
    k.glow(lit, c, 1.7f, 0.45f);
    k.fill(lit, c);
    k.fill(inflate(lit, -thickness * 0.32f), mix(c, white, 0.7f));
}

platform::Image no_preview_picture() {
    Canvas k(preview_size, preview_size);
    const Vec2 m = k.centre();
    // Dim static on the dark arena, like a screen with no signal.
    for (int y = 0; y < preview_size; y += 2) {
        for (int x = 0; x < preview_size; x += 2) {
            const float v = hash01(x, y, 7);
            if (v > 0.82f) k.fill(box({x + 1.0f, y + 1.0f}, {1.0f, 1.0f}), rgb(0x6a7890), (v - 0.82f) * 1.6f);
        }
    }
    k.fill(outline(box(m, {96.0f, 96.0f}, 6.0f), 2.0f), rgb(0x4a5468));
    // A picture frame with hills and a sun ...
    const Rgb icon = rgb(0x8a98b4);
    k.fill(outline(box(m, {44.0f, 34.0f}, 5.0f), 4.0f), icon);
    k.fill(polyline({{m.x - 36.0f, m.y + 24.0f}, {m.x - 12.0f, m.y - 4.0f}, {m.x + 4.0f, m.y + 12.0f},
                     {m.x + 16.0f, m.y + 2.0f}, {m.x + 36.0f, m.y + 24.0f}},
                    4.0f),
           icon);
    k.fill(circle({m.x + 18.0f, m.y - 14.0f}, 7.0f), icon);
    // ... crossed out in red.
    const Rgb red = rgb(0xff3344);
    const Sdf sign = unite(ring(m, 66.0f, 9.0f), rotated(box(m, {4.5f, 62.0f}), m, 45.0f));
    k.glow(sign, red, 5.0f, 0.45f);
    k.fill(sign, red);
    k.fill(inflate(sign, -3.0f), mix(red, white, 0.45f));
    return k.to_opaque_image(rgb(0x05060a));
}

void draw_hud_and_boss(std::vector<ArtFile>& out) {
    out.push_back({"Score.png", digit_strip("0123456789", rgb(0x30dcff), rgb(0x30dcff)), true});
    out.push_back({"Life.png", digit_strip("0123456789/", rgb(0x3dff6a), rgb(0xff3a3a)), true});
    out.push_back({"Boss1.png", boss(), true});
    out.push_back({"lvl/error.png", no_preview_picture()});
}

std::vector<ArtFile> draw_all_art() {
    std::vector<ArtFile> out;
    draw_effects(out);
    draw_enemies(out);
    draw_hud_and_boss(out);
    return out;
}

}  // namespace ombrast::art

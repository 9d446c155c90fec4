// Contact sheet and mock scene: the art as the game shows it, on black, for
// looking at it while drawing. Not part of the game data.
#include "sheet.hpp"
#include "state/angles.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace ombrast::art {
namespace {

// An opaque picture that both sheets paste onto. The constructor sets the alpha of the whole
// picture to 255, and blend writes just the three colour bytes, so the result stays opaque
// whatever is drawn.
struct Board {
    platform::Image image;

    explicit Board(int w, int h) : image(w, h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.at(x, y)[3] = 0xff;
    }

    // Mixes one source pixel over the board, its own alpha multiplied by the caller's. Pixels
    // outside the board are dropped, so images may hang over the edge. At alpha 100 / 255 an
    // opaque 200 over black gives 78.
    void blend(int x, int y, const std::uint8_t* s, float alpha) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        std::uint8_t* d = image.at(x, y);
        const float a = s[3] / 255.0f * alpha;
        for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(nearest(s[i] * a + d[i] * (1 - a)));
    }
};

bool is_key(const std::uint8_t* p) { return p[0] == 0xff && p[1] == 0 && p[2] == 0xff; }

// Draws with nearest-neighbour zoom; keyed images skip their key colour.
void paste(Board& b, const ArtFile& f, int x0, int y0, int zoom) {
    // Walks the enlarged target and divides back to the source: at zoom 4, target columns 0 to 3
    // read source column 0.
    for (int y = 0; y < f.image.height * zoom; ++y) {
        for (int x = 0; x < f.image.width * zoom; ++x) {
            const std::uint8_t* s = f.image.at(x / zoom, y / zoom);
            // The test goes by colour alone and needs an exact match, so a glow pixel one step off
            // magenta is still drawn.
            if (is_key(s)) continue;
            b.blend(x0 + x, y0 + y, s, 1.0f);
        }
    }
}

// Draws the image turned by deg clockwise about its centre, with bilinear sampling.
void paste_turned(Board& b, const platform::Image& img, float cx, float cy, float deg, float alpha = 1.0f) {
    const float a = deg * std::numbers::pi_v<float> / 180.0f;
    const float s = std::sin(a);
    const float c = std::cos(a);
    // Half the diagonal, rounded up with one pixel to spare, so no corner is cut at any angle. A
    // 50x50 image gives 36 + 1 = 37.
    const int r = nearest(std::ceil(std::hypot(img.width, img.height) * 0.5f)) + 1;
    for (int y = -r; y <= r; ++y) {
        for (int x = -r; x <= r; ++x) {
            // Back to image space: turn by -deg.
            const float u = x * c + y * s + img.width * 0.5f - 0.5f;
            // With y pointing down this turns clockwise: at 90 degrees the target pixel 10 to the
            // right reads 10 above the image's centre. The half pixel converts from positions to
            // pixel indices.
            const float v = -x * s + y * c + img.height * 0.5f - 0.5f;
            // Floor keeps the weights between 0 and 1 left of and above the image as well: u =
            // -0.25 gives u0 = -1 and fu = 0.75. Truncating would give 0 and a negative weight.
            const int u0 = nearest(std::floor(u));
            const int v0 = nearest(std::floor(v));
            const float fu = u - u0;
            const float fv = v - v0;
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    const int px = u0 + i;
                    const int py = v0 + j;
                    // Neighbours beyond the border add nothing, as if transparent, which softens
                    // the turned edge.
                    if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
                    const std::uint8_t* p = img.at(px, py);
                    // Colours are weighted by alpha too, so the hidden colour of transparent
                    // pixels cannot tint the edge.
                    const float w = (i ? fu : 1 - fu) * (j ? fv : 1 - fv) * p[3] / 255.0f;
                    for (int k = 0; k < 3; ++k) acc[k] += p[k] * w;
                    acc[3] += w;
                }
            }
            // Nothing visible here, and the division below needs a weight above zero.
            if (acc[3] <= 0) continue;
            // Dividing by the summed weight restores the full colour: 200 at half coverage sums to
            // 100, and 100 / 0.5 is 200 again. The coverage itself becomes the alpha.
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(nearest(acc[0] / acc[3])),
                                        static_cast<std::uint8_t>(nearest(acc[1] / acc[3])),
                                        static_cast<std::uint8_t>(nearest(acc[2] / acc[3])),
                                        static_cast<std::uint8_t>(nearest(std::min(255.0f, acc[3] * 255.0f)))};
            b.blend(nearest(cx) + x, nearest(cy) + y, px, alpha);
        }
    }
}

}  // namespace

platform::Image contact_sheet(const std::vector<ArtFile>& art) {
    constexpr int width = 1400;
    constexpr int pad = 12;
    // Lay out first to find the height.
    struct Place {
        // Points into the caller's vector, which stays unchanged during the call.
        const ArtFile* f;
        int x, y, zoom;
    };
    std::vector<Place> places;
    int x = pad, y = pad, row_h = 0;
    for (const ArtFile& f : art) {
        const int longest = std::max(f.image.width, f.image.height);
        // Small images grow to at most 200 pixels: 25 gives zoom 8, 80 gives 2. For 300 the
        // division yields 0, which the clamp lifts to 1.
        const int zoom = std::clamp(200 / longest, 1, 8);
        const int w = f.image.width * zoom;
        const int h = f.image.height * zoom;
        if (x + w + pad > width) {
            x = pad;
            y += row_h + pad;
            row_h = 0;
        }
        places.push_back({&f, x, y, zoom});
        x += w + pad;
        row_h = std::max(row_h, h);
    }
    // y is still the top of the last row, so that row's height and a margin are added.
    Board b(width, y + row_h + pad);
    for (const Place& p : places) {
        const int w = p.f->image.width * p.zoom;
        const int h = p.f->image.height * p.zoom;
        // A faint frame shows the image bounds.
        const std::uint8_t frame[4] = {40, 40, 48, 255};
        // The frame runs one pixel outside the image, within the padding, so the paste below does
        // not cover it.
        for (int i = -1; i <= w; ++i) {
            b.blend(p.x + i, p.y - 1, frame, 1);
            b.blend(p.x + i, p.y + h, frame, 1);
        }
        for (int j = -1; j <= h; ++j) {
            b.blend(p.x - 1, p.y + j, frame, 1);
            b.blend(p.x + w, p.y + j, frame, 1);
        }
        paste(b, *p.f, p.x, p.y, p.zoom);
    }
    return b.image;
}

platform::Image mock_scene(const std::vector<ArtFile>& art) {
    std::map<std::string, const platform::Image*> by_name;
    for (const ArtFile& f : art) by_name[f.name] = &f.image;
    // A name that is not in the art makes at() throw std::out_of_range.
    auto img = [&](const std::string& n) -> const platform::Image& { return *by_name.at(n); };
    Board b(1024, 768);
    auto put = [&](const std::string& n, float x, float y, float deg = 0, float alpha = 1) {
        paste_turned(b, img(n), x, y, deg, alpha);
    };
    // The boss lies under everything.
    {
        // The boss goes through paste because paste_turned does not skip the magenta key.
        const ArtFile boss{"", img("Boss1.png"), true};
        paste(b, boss, 512 - 150, 384 - 150, 1);
    }
    put("Scheibe.png", 120, 120);
    put("Scheibe.png", 230, 640);
    put("Drohne.png", 300, 150, 30);
    put("DrohneA.png", 370, 190, 200);
    put("Drohne.png", 370, 190, 200);
    put("DrohneW.png", 440, 150, 100, 0.6f);
    put("MGBot.png", 880, 120, 225);
    put("Hunter.png", 760, 300, 60);
    put("Hunter.png", 820, 340, 80);
    put("Shooter.png", 900, 620, 17);
    put("Double.png", 120, 400, 90);
    put("Beamer.png", 700, 650);
    put("Beamer2.png", 600, 690);
    put("Battlebot.png", 300, 420, 330);
    put("Shield70.png", 300, 420, 0, 100 / 255.0f);
    put("Battlebot.png", 200, 520, 20);
    put("Shield70.png", 200, 520, 0, 1.0f);
    // A snake curving in from the left.
    float sx = 80, sy = 700, sa = 60;
    put("SnakeH.png", sx + 250, sy - 40, sa);
    // Each segment sits 45 pixels left of and 20 below the one before, all at the head's angle.
    for (int i = 1; i <= 5; ++i) put("SnakeB.png", sx + 250 - 45 * i, sy - 40 + 20 * i, sa);
    // Shots and sparks.
    for (int i = 0; i < 12; ++i) put("EBall.png", 512 + 190 * std::sin(i * 0.52f), 384 - 190 * std::cos(i * 0.52f));
    put("GBall.png", 660, 600);
    for (int i = 0; i < 5; ++i) put("LaserY.png", 850 - 20 * i, 150 + 20 * i, 225);
    put("YFollow.png", 160, 360);
    put("YFollow.png", 80, 430);
    put("Attack.png", 560, 520);
    put("Attack.png", 600, 480, 0, 155 / 255.0f);
    for (int i = 0; i < 20; ++i) {
        const float a = i * 0.9f;
        // The sparks spiral outwards, 2.4 pixels further per step, and fade from 1 to 0.24.
        put(i % 2 ? "P_Blue.png" : "P_White.png", 580 + 8 * i * std::cos(a) * 0.3f, 500 + 8 * i * std::sin(a) * 0.3f, 0,
            1.0f - i / 25.0f);
        put("P_red.png", 512 + 200 * std::sin(a), 384 + 200 * std::cos(a), 0, 0.7f);
        put("P_yellow.png", 840 - 7 * i, 160 + 7 * i, 0, 1.0f - i / 20.0f);
        put("P_Green.png", 660 + i, 600 + i, 0, 1.0f - i / 20.0f);
    }
    put("Player.png", 600, 520, 33);
    // The HUD: life at y 5, score at y 60, from x 0.
    auto strip = [&](const std::string& n, const std::string& text, int y) {
        const platform::Image& s = img(n);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The slash is the eleventh cell, which only the life strip has; other text must be
            // digits.
            const int cellno = text[i] == '/' ? 10 : text[i] - '0';
            for (int yy = 0; yy < 50; ++yy)
                for (int xx = 0; xx < 25; ++xx) {
                    const std::uint8_t* p = s.at(cellno * 25 + xx, yy);
                    if (!is_key(p)) b.blend(static_cast<int>(i) * 25 + xx, y + yy, p, 1);
                }
        }
    };
    strip("Life.png", "086/100", 5);
    strip("Score.png", "1234567890", 60);
    return b.image;
}

}  // namespace ombrast::art

// The generated Data directory: every image the game loads, at the size its
// draw offsets assume, visibly drawn, with hit flashes that cover their bodies
// exactly and colour-keyed sprites whose background is exactly the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/image.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using platform::Image;

// One image the game needs, with its path below the data directory and its size in pixels. The
// keyed flag decides how visible judges its pixels and which of the tests below apply to it.
struct ExpectedImage {
    const char* file;
    int width;
    int height;
    bool keyed;  // drawn with the magenta colour key
};

// Sizes follow the draw offsets: shots at (x - 7, y - 7), the player at 25,
// bodies at their half size, beamers zoomed to 2 * 30 + 1, the shield at 35,
// the boss at 150, digit cells 25 x 50.
constexpr ExpectedImage images[] = {
    {"P_Blue.png", 10, 10, false},     {"P_red.png", 10, 10, false},       {"P_yellow.png", 10, 10, false},
    {"P_White.png", 10, 10, false},    {"P_Green.png", 10, 10, false},     {"Player.png", 50, 50, false},
    {"Attack.png", 14, 14, false},     {"EBall.png", 14, 14, false},       {"GBall.png", 14, 14, false},
    {"LaserY.png", 14, 14, false},     {"YFollow.png", 14, 14, false},     {"Scheibe.png", 80, 80, false},
    {"ScheibeW.png", 80, 80, false},   {"Drohne.png", 50, 50, false},      {"DrohneA.png", 50, 50, false},
    {"DrohneW.png", 50, 50, false},    {"MGBot.png", 50, 50, false},       {"MGBotW.png", 50, 50, false},
    {"SnakeH.png", 50, 50, false},     {"SnakeB.png", 50, 50, false},      {"SnakeW.png", 50, 50, false},
    {"Beamer.png", 61, 61, false},     {"Beamer2.png", 61, 61, false},     {"BeamerW.png", 61, 61, false},
    {"Hunter.png", 50, 50, false},     {"HunterW.png", 50, 50, false},     {"Shooter.png", 80, 80, false},
    {"ShooterW.png", 80, 80, false},   {"Double.png", 60, 60, false},      {"DoubleW.png", 60, 60, false},
    {"Battlebot.png", 60, 60, false},  {"BattlebotW.png", 60, 60, false},  {"Shield70.png", 70, 70, false},
    {"Score.png", 250, 50, true},      {"Life.png", 275, 50, true},        {"Boss1.png", 300, 300, true},
    {"lvl/error.png", 200, 200, false},
};

// A body image and the white image shown in its place on a hit. A flash may serve several bodies:
// DrohneW.png is paired with both Drohne.png and DrohneA.png, which therefore need identical
// alpha.
struct FlashPair {
    const char* body;
    const char* flash;
};

// Kinds sharing a flash image must each be covered by it exactly.
constexpr FlashPair flash_pairs[] = {
    {"Scheibe.png", "ScheibeW.png"}, {"Drohne.png", "DrohneW.png"},   {"DrohneA.png", "DrohneW.png"},
    {"MGBot.png", "MGBotW.png"},     {"SnakeH.png", "SnakeW.png"},    {"SnakeB.png", "SnakeW.png"},
    {"Beamer.png", "BeamerW.png"},   {"Beamer2.png", "BeamerW.png"},  {"Hunter.png", "HunterW.png"},
    {"Shooter.png", "ShooterW.png"}, {"Double.png", "DoubleW.png"},   {"Battlebot.png", "BattlebotW.png"},
};

// The name may contain a folder, as in lvl/error.png. The result is empty when the image cannot be
// loaded, so callers assert on it before touching pixels.
std::optional<Image> load(const std::string& name) {
    return platform::png_load((testing::generated_data_dir() / name).string());
}

// The match is exact and ignores alpha: red 254 instead of 255 is already an ordinary colour.
bool is_key(const std::uint8_t* p) { return p[0] == 0xff && p[1] == 0x00 && p[2] == 0xff; }

// Keyed images are judged by their brightest channel, the others by alpha alone. A black pixel
// therefore counts as invisible in a keyed image but as visible in an opaque one without a key.
bool visible(const std::uint8_t* p, bool keyed) {
    if (keyed) return !is_key(p) && std::max({p[0], p[1], p[2]}) >= 64;
    return p[3] >= 64;
}

// True when some clearly visible pixel lies within r of (cx, cy).
bool visible_near(const Image& img, int cx, int cy, int r, bool keyed) {
    // The search covers a square of 2r + 1 pixels a side, cut off at the image borders so that a
    // centre near an edge reads no pixel outside.
    for (int y = std::max(0, cy - r); y < std::min(img.height, cy + r + 1); ++y)
        for (int x = std::max(0, cx - r); x < std::min(img.width, cx + r + 1); ++x)
            if (visible(img.at(x, y), keyed)) return true;
    return false;
}

// Tile numbers are padded to two digits: tile 3 gives lvl/03.png.
std::string preview_name(int tile) {
    char name[32];
    std::snprintf(name, sizeof name, "lvl/%02d.png", tile);
    return name;
}

TEST(GameData, EveryImageHasItsSizeAndIsDrawnAtItsCentre) {
    for (const ExpectedImage& expected : images) {
        SCOPED_TRACE(expected.file);
        const auto img = load(expected.file);
        ASSERT_TRUE(img.has_value()) << "missing or unreadable";
        EXPECT_EQ(img->width, expected.width);
        EXPECT_EQ(img->height, expected.height);
        // A sixth of the shorter side, at least 1: a 10 pixel spark is searched 1 pixel around its
        // centre, a 50 pixel body 8. The tolerance matters for Score.png, whose centre at x = 125
        // is the border between two digit cells.
        const int r = std::max(1, std::min(img->width, img->height) / 6);
        EXPECT_TRUE(visible_near(*img, img->width / 2, img->height / 2, r, expected.keyed));
    }
}

TEST(GameData, TexturesFadeOutInsideTheirInscribedCircle) {
    // A turned quad shows its whole square: any alpha outside the circle that
    // the turn sweeps would draw a visible box edge around the enemy.
    for (const ExpectedImage& expected : images) {
        // Keyed images get their transparency from the colour key, and the level previews are
        // square pictures, so neither has to fade out towards a circle.
        if (expected.keyed || std::string(expected.file).starts_with("lvl/")) continue;
        SCOPED_TRACE(expected.file);
        const auto img = load(expected.file);
        ASSERT_TRUE(img.has_value());
        const double r = std::min(img->width, img->height) / 2.0;
        int worst = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                // Distances are taken from pixel centres, hence the 0.5. In a 50 x 50 image the
                // corner pixel is about 34.6 from the middle, beyond the radius of 25, while the
                // pixel at (0, 25) is about 24.5 away and still inside.
                if (std::hypot(x + 0.5 - img->width / 2.0, y + 0.5 - img->height / 2.0) > r) {
                    worst = std::max(worst, int{img->at(x, y)[3]});
                }
            }
        }
        // A trace of alpha, up to 8 of 255, is accepted.
        EXPECT_LE(worst, 8);
    }
}

// Tens of thousands of sparks are drawn a frame, and the compositor blends
// only the disc inside a spark's outermost ring when that ring is empty.
TEST(GameData, SparksLeaveTheOutermostRingOfTheirBoxEmpty) {
    for (const char* name : {"P_Blue.png", "P_red.png", "P_yellow.png", "P_White.png", "P_Green.png"}) {
        SCOPED_TRACE(name);
        const auto img = load(name);
        ASSERT_TRUE(img.has_value());
        // The strongest alpha on the border, 36 pixels in a 10 x 10 spark. Unlike the circle test
        // above, this one allows no remainder at all, since the compositor skips these pixels
        // entirely.
        int ring = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                const bool edge = x == 0 || y == 0 || x == img->width - 1 || y == img->height - 1;
                if (edge) ring = std::max(ring, int{img->at(x, y)[3]});
            }
        }
        EXPECT_EQ(ring, 0);
        // An entirely empty image would pass the ring check, so the middle must show something.
        EXPECT_TRUE(visible_near(*img, img->width / 2, img->height / 2, 1, false));
    }
}

TEST(GameData, HitFlashIsTheWhiteSilhouetteOfItsBody) {
    for (const FlashPair& pair : flash_pairs) {
        SCOPED_TRACE(std::string(pair.body) + " / " + pair.flash);
        const auto body = load(pair.body);
        const auto flash = load(pair.flash);
        ASSERT_TRUE(body && flash);
        // Sizes are asserted, not just expected, because the loop reads the flash at the body's
        // coordinates.
        ASSERT_EQ(body->width, flash->width);
        ASSERT_EQ(body->height, flash->height);
        int alpha_mismatches = 0;
        int non_white = 0;
        for (int y = 0; y < body->height; ++y) {
            for (int x = 0; x < body->width; ++x) {
                const std::uint8_t* b = body->at(x, y);
                const std::uint8_t* f = flash->at(x, y);
                if (b[3] != f[3]) ++alpha_mismatches;
                // The colour of a fully transparent pixel does not matter; every other one must be
                // pure white, with its softness carried by alpha alone.
                if (f[3] != 0 && (f[0] != 0xff || f[1] != 0xff || f[2] != 0xff)) ++non_white;
            }
        }
        EXPECT_EQ(alpha_mismatches, 0);
        EXPECT_EQ(non_white, 0);
    }
}

TEST(GameData, NoVisibleTexturePixelCarriesTheColourKey) {
    // Quads skip key-coloured pixels, which would punch holes into a body.
    for (const ExpectedImage& expected : images) {
        // Keyed images contain the key on purpose, as their background.
        if (expected.keyed) continue;
        SCOPED_TRACE(expected.file);
        const auto img = load(expected.file);
        ASSERT_TRUE(img.has_value());
        // Even the faintest alpha counts here, not just the 64 that visible asks for.
        int holes = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                if (img->at(x, y)[3] != 0 && is_key(img->at(x, y))) ++holes;
        EXPECT_EQ(holes, 0);
    }
}

TEST(GameData, KeyedImagesStandOnTheExactKeyWithoutPinkFringe) {
    for (const ExpectedImage& expected : images) {
        if (!expected.keyed) continue;
        SCOPED_TRACE(expected.file);
        const auto img = load(expected.file);
        ASSERT_TRUE(img.has_value());
        // Two opposite corners stand for the background; a key that is off by one in any channel
        // fails.
        EXPECT_TRUE(is_key(img->at(0, 0)));
        EXPECT_TRUE(is_key(img->at(img->width - 1, img->height - 1)));
        // Counts pixels strong in red and blue but weak in green that are not the key itself.
        // White mixed with three quarters of key, about (255, 64, 255), is one of them.
        int fringe = 0;
        for (int y = 0; y < img->height; ++y) {
            for (int x = 0; x < img->width; ++x) {
                const std::uint8_t* p = img->at(x, y);
                // Anti-aliasing against the key would leave pinkish pixels that the key does not remove.
                if (!is_key(p) && p[0] > 150 && p[2] > 150 && p[1] < 110) ++fringe;
            }
        }
        EXPECT_EQ(fringe, 0);
    }
}

TEST(GameData, DigitStripCellsEachHoldOneGlyph) {
    // A row of glyphs in cells 25 pixels wide; Life.png has one cell more than the ten of
    // Score.png.
    struct Strip {
        const char* file;
        int cells;
    };
    for (const Strip strip : {Strip{"Score.png", 10}, Strip{"Life.png", 11}}) {
        SCOPED_TRACE(strip.file);
        const auto img = load(strip.file);
        ASSERT_TRUE(img.has_value());
        // The cell loop reads up to column cells * 25 - 1, so a narrower image must stop the test
        // here.
        ASSERT_EQ(img->width, strip.cells * 25);
        for (int cell = 0; cell < strip.cells; ++cell) {
            SCOPED_TRACE(cell);
            int ink = 0;
            bool left_column_clear = true;
            for (int y = 0; y < 50; ++y) {
                for (int x = 0; x < 25; ++x) {
                    const std::uint8_t* p = img->at(cell * 25 + x, y);
                    // The key has to be excluded explicitly, because its red and blue of 255 would
                    // pass the brightness limit and count the background as ink.
                    if (std::max({p[0], p[1], p[2]}) >= 160 && !is_key(p)) ++ink;
                    // Checking the left column is enough to keep neighbours apart: whatever
                    // reaches the right edge of one cell still meets a clear column at the start
                    // of the next.
                    if (x == 0 && !is_key(p)) left_column_clear = false;
                }
            }
            // Bold glyphs: a seven-segment "1" alone has two bars of about 4 x 18.
            EXPECT_GE(ink, 60);
            // Glyphs stay inside their cells, so neighbours never touch.
            EXPECT_TRUE(left_column_clear);
        }
    }
}

TEST(GameData, DigitGlyphsDifferFromEachOther) {
    const auto img = load("Life.png");
    ASSERT_TRUE(img.has_value());
    auto cell = [&](int k) {
        std::vector<std::uint8_t> v;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 25; ++x) v.push_back(std::max({img->at(k * 25 + x, y)[0], img->at(k * 25 + x, y)[1]}) >= 160);
        return v;
    };
    // Starting b above a compares each of the 55 pairs once and no cell with itself.
    for (int a = 0; a < 11; ++a)
        for (int b = a + 1; b < 11; ++b) EXPECT_NE(cell(a), cell(b)) << a << " and " << b;
}

TEST(GameData, EveryLevelTileHasItsOwnPreview) {
    // Holds the pixels of the previews already visited, so each new one is compared with all
    // before it and a copied picture is caught whichever tile it came from.
    std::vector<std::vector<std::uint8_t>> seen;
    const auto error = load("lvl/error.png");
    ASSERT_TRUE(error.has_value());
    for (int tile = 0; tile <= 30; ++tile) {
        SCOPED_TRACE(preview_name(tile));
        const auto img = load(preview_name(tile));
        ASSERT_TRUE(img.has_value()) << "missing";
        EXPECT_EQ(img->width, 200);
        EXPECT_EQ(img->height, 200);
        // 30 bright pixels out of 40000 is a low bar, meant to catch an empty picture and not to
        // judge a sparse one.
        int lit = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                if (std::max({img->at(x, y)[0], img->at(x, y)[1], img->at(x, y)[2]}) >= 96) ++lit;
        EXPECT_GE(lit, 30) << "blank preview";
        // A preview identical to lvl/error.png would have the right size and enough lit pixels, so
        // it needs a check of its own.
        EXPECT_NE(img->rgba, error->rgba);
        for (const auto& other : seen) EXPECT_NE(img->rgba, other);
        seen.push_back(img->rgba);
    }
}

TEST(GameData, KeyMapsAndScreenshotFolderAreInPlace) {
    const auto dir = testing::generated_data_dir();
    for (const char* name : {"Key.txt", "KeyS.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name));
        // An empty key map would pass the check above. For a missing file the size query throws,
        // which GoogleTest by default reports as a failure of this test.
        EXPECT_GT(std::filesystem::file_size(dir / name), 0u);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Screens"));
}

}  // namespace
}  // namespace ombrast

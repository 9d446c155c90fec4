/*
 * Draws known shapes, sprites, quads and texts on a headless screen and compares the pixels read
 * back with values worked out by hand. Sprite tests build a small picture in memory, save it as a
 * PNG in a temporary directory, load it into a numbered slot and draw it, directly or through a
 * quad created on that slot. Probes usually sit on the last pixel inside a shape and the first one
 * outside, so an error of one pixel in size or position fails. A few tests also look into the
 * screen's internals, to compare recorded commands, reused memory and the count of rendered texts.
 */
#include "platform/facade/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/facade/screen_internal.hpp"
#include "platform/files/image.hpp"
#include "test_support.hpp"

namespace ombrast::platform {
namespace {

namespace fs = std::filesystem;

// Colours hold red in the lowest byte, then green, then blue, so a literal reads as 0xBBGGRR:
// 0x0000ff is red and 0xff0000 is blue.
constexpr Color red = 0x0000ff;
constexpr Color green = 0x00ff00;
constexpr Color blue = 0xff0000;
constexpr Color white = 0xffffff;

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Splits a colour into the byte order of an Image pixel, red first. For example 0x336699 gives r =
// 0x99, g = 0x66, b = 0x33; alpha is no part of a Color and is passed separately.
Rgba rgba_of(Color c, std::uint8_t a = 255) {
    return {static_cast<std::uint8_t>(c & 0xff), static_cast<std::uint8_t>((c >> 8) & 0xff),
            static_cast<std::uint8_t>((c >> 16) & 0xff), a};
}

Image filled(int w, int h, Color c, std::uint8_t a = 255) {
    Image image(w, h);
    const Rgba p = rgba_of(c, a);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = image.at(x, y);
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            q[3] = p.a;
        }
    }
    return image;
}

// Overwrites the pixels, alpha included, and blends nothing, so a later call replaces an earlier
// one where they overlap. There is no clipping here: the rectangle must lie inside the image.
void paint(Image& image, int x, int y, int w, int h, Color c, std::uint8_t a = 255) {
    const Rgba p = rgba_of(c, a);
    for (int py = y; py < y + h; ++py) {
        for (int px = x; px < x + w; ++px) {
            std::uint8_t* q = image.at(px, py);
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            q[3] = p.a;
        }
    }
}

// Shift 0 picks red, 8 green and 16 blue. The result is a signed int, so tolerance checks can
// compare it without unsigned wrap-around.
int channel(Color c, int shift) { return static_cast<int>((c >> shift) & 0xff); }

// GoogleTest constructs this fixture anew for each test, so slots, colour keys and fonts set on
// one test's screen do not reach the next. The destructor's body deletes the directory before the
// members are destroyed, while the screen is still open.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : dir_(testing::make_temp_dir("screen")), screen_(testing::open_headless_screen()) {}
    ~ScreenTest() override { fs::remove_all(dir_); }

    // A failed save is recorded as a test failure but the path is still returned; callers load it
    // under ASSERT_TRUE and stop there.
    std::string png(const std::string& name, const Image& image) {
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(png_save(path, image));
        return path;
    }

    Screen& s() { return *screen_; }

    fs::path dir_;
    std::unique_ptr<Screen> screen_;
};

// Width and height count pixels, so the last one covered is start + size - 1: the filled box spans
// x 10 to 39 and y 20 to 59, the outline x 100 to 149 and y 100 to 119.
TEST_F(ScreenTest, FilledAndOutlinedBoxesCoverExactlyTheirRectangle) {
    s().clear(0);
    s().draw_begin(target_screen);
    s().draw_box(10, 20, 30, 40, 0x123456);
    s().draw_mode(mode_outline);
    s().draw_box(100, 100, 50, 20, white);
    s().draw_end();
    EXPECT_EQ(s().pixel(10, 20), 0x123456u);
    EXPECT_EQ(s().pixel(39, 59), 0x123456u);
    EXPECT_EQ(s().pixel(40, 59), 0u);
    EXPECT_EQ(s().pixel(39, 60), 0u);
    EXPECT_EQ(s().pixel(9, 20), 0u);
    EXPECT_EQ(s().pixel(100, 110), white);  // left edge
    EXPECT_EQ(s().pixel(149, 110), white);  // right edge
    EXPECT_EQ(s().pixel(120, 119), white);  // bottom edge
    EXPECT_EQ(s().pixel(120, 110), 0u);     // outline only
    EXPECT_EQ(s().pixel(150, 110), 0u);
}

TEST_F(ScreenTest, EachDrawingStartsWithFilledBoxes) {
    s().clear(0);
    s().draw_begin(target_screen);
    // The outline mode is left set on purpose when this drawing ends; the next draw_begin has to
    // put it back.
    s().draw_mode(mode_outline | mode_transparent_text);
    s().draw_end();
    s().draw_begin(target_screen);
    s().draw_box(10, 10, 20, 20, red);
    s().draw_end();
    // An inner pixel is probed because an edge pixel would be red in either mode.
    EXPECT_EQ(s().pixel(20, 20), red);
}

// The third and fourth arguments are offsets, not an end point. The start is drawn and start +
// offset is not: 100 + 20 leaves 120 dark, and 500 - 10 leaves 490 dark while 491 is lit.
TEST_F(ScreenTest, LineCoversDxPixelsFromItsStart) {
    s().clear(0);
    s().draw_line(100, 100, 20, 0, 0xffff);  // the crosshair's arms
    s().draw_line(300, 290, 0, 20, 0xffff);
    s().draw_line(500, 500, -10, -10, white);
    EXPECT_EQ(s().pixel(100, 100), 0xffffu);
    EXPECT_EQ(s().pixel(119, 100), 0xffffu);
    EXPECT_EQ(s().pixel(120, 100), 0u);
    EXPECT_EQ(s().pixel(99, 100), 0u);
    EXPECT_EQ(s().pixel(100, 101), 0u);
    EXPECT_EQ(s().pixel(300, 290), 0xffffu);
    EXPECT_EQ(s().pixel(300, 309), 0xffffu);
    EXPECT_EQ(s().pixel(300, 310), 0u);
    EXPECT_EQ(s().pixel(495, 495), white);
    EXPECT_EQ(s().pixel(491, 491), white);
    EXPECT_EQ(s().pixel(490, 490), 0u);
}

TEST_F(ScreenTest, CircleIsAOnePixelRingOfItsRadius) {
    s().clear(0);
    s().draw_begin(target_screen);
    s().draw_mode(mode_outline);
    s().draw_circle(500, 400, 200, blue);
    s().draw_end();
    const Image frame = s().read_screen();
    int on_ring = 0;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            // The frame is black apart from the blue ring, so a non-zero blue byte marks a ring
            // pixel.
            if (frame.at(x, y)[2] == 0) continue;
            ++on_ring;
            const double d = std::hypot(x - 500.0, y - 400.0);
            EXPECT_NEAR(d, 200.0, 0.75) << x << "," << y;
        }
    }
    // The four axis points must be hit exactly; the distance check alone would also pass a ring
    // with gaps.
    for (auto [x, y] : {std::pair{700, 400}, {300, 400}, {500, 200}, {500, 600}}) {
        EXPECT_EQ(s().pixel(x, y), blue) << x << "," << y;
    }
    // A closed ring of radius 200 has about 8 * 200 / sqrt(2) pixels.
    EXPECT_GT(on_ring, 1100);
    // 8 * 200 / sqrt(2) is about 1131. Fewer pixels would mean gaps, more would mean a ring that
    // is thicker in places.
    EXPECT_LT(on_ring, 1160);
}

// Columns 0 to 3 hold the key and 4 to 7 are red, so x = 101 shows column 1 and x = 105 column 5.
// The opaque draw at 200 must show the key's colour as it is.
TEST_F(ScreenTest, ColourKeyIsSkippedOnlyByTheTransparentDraw) {
    Image image = filled(8, 4, magenta);
    paint(image, 4, 0, 4, 4, red);
    // Slot -1 sets the default key, which sprites loaded afterwards take over, so this has to come
    // before the load.
    s().sprite_set_colorkey(-1, magenta);
    ASSERT_TRUE(s().sprite_load(34, png("strip.png", image), false));
    s().clear(green);
    s().sprite_draw_transparent(34, 100, 100);
    s().sprite_draw(34, 200, 100);
    EXPECT_EQ(s().pixel(101, 101), green);
    EXPECT_EQ(s().pixel(105, 101), red);
    EXPECT_EQ(s().pixel(201, 101), magenta);
    EXPECT_EQ(s().pixel(205, 101), red);
    EXPECT_EQ(s().pixel(208, 101), green);  // nothing beyond the sprite
}

TEST_F(ScreenTest, PngAlphaIsHonouredByTheTransparentDraw) {
    Image image = filled(4, 4, white, 0);
    paint(image, 2, 0, 2, 4, white, 128);
    ASSERT_TRUE(s().sprite_load(39, png("alpha.png", image), false));
    s().clear(0);
    s().sprite_draw_transparent(39, 10, 10);
    EXPECT_EQ(s().pixel(10, 10), 0u);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128; the tolerance of 2 leaves room
    // for rounding in the blend.
    EXPECT_NEAR(channel(s().pixel(12, 10), 0), 128, 2);
}

TEST_F(ScreenTest, DefaultKeyAppliesToLaterSpritesAndEachSpriteMayHaveItsOwn) {
    const Image image = filled(4, 4, red);
    s().sprite_set_colorkey(-1, magenta);
    ASSERT_TRUE(s().sprite_load(34, png("a.png", image), false));
    s().sprite_set_colorkey(-1, red);
    ASSERT_TRUE(s().sprite_load(35, png("b.png", image), false));
    s().clear(green);
    s().sprite_draw_transparent(34, 0, 0);  // key magenta: red shows
    s().sprite_draw_transparent(35, 10, 0); // key red: nothing shows
    EXPECT_EQ(s().pixel(1, 1), red);
    EXPECT_EQ(s().pixel(11, 1), green);
    // Setting a key on a loaded slot takes effect on its next draw. The picture has no pixel of
    // this new key, so its red shows again.
    s().sprite_set_colorkey(35, 0x123456);
    s().sprite_draw_transparent(35, 10, 0);
    EXPECT_EQ(s().pixel(11, 1), red);
}

// The clip is a rectangle in the sprite's own pixels, and its top-left corner lands on the draw
// position. The green cell at columns 10 to 19 therefore covers x 50 to 59, with no offset of 10.
TEST_F(ScreenTest, ClipRectangleSelectsTheDrawnCell) {
    Image strip = filled(30, 10, red);
    paint(strip, 10, 0, 10, 10, green);
    paint(strip, 20, 0, 10, 10, blue);
    ASSERT_TRUE(s().sprite_load(35, png("cells.png", strip), false));
    s().clear(0);
    s().sprite_clip(35, 10, 0, 10, 10);
    s().sprite_draw_transparent(35, 50, 50);
    EXPECT_EQ(s().pixel(50, 50), green);
    EXPECT_EQ(s().pixel(59, 59), green);
    EXPECT_EQ(s().pixel(60, 50), 0u);
    // Four times -1 removes the clip, so x = 125 shows column 25 of the whole strip, which is
    // blue.
    s().sprite_clip(35, -1, -1, -1, -1);
    s().sprite_draw(35, 100, 50);
    EXPECT_EQ(s().pixel(100, 50), red);
    EXPECT_EQ(s().pixel(125, 50), blue);
}

TEST_F(ScreenTest, SpritesAreClippedToTheScreen) {
    ASSERT_TRUE(s().sprite_load(39, png("big.png", filled(40, 40, red)), false));
    s().clear(0);
    // Twenty columns fall off the left and twenty rows off the bottom: columns 20 to 39 land on x
    // 0 to 19, and rows 0 to 19 on y 748 to 767.
    s().sprite_draw(39, -20, 748);
    EXPECT_EQ(s().pixel(0, 767), red);
    EXPECT_EQ(s().pixel(19, 748), red);
    EXPECT_EQ(s().pixel(20, 748), 0u);
}

TEST_F(ScreenTest, QuadAlphaBlendsWithWhatIsUnderneath) {
    ASSERT_TRUE(s().sprite_load(7, png("w.png", filled(8, 8, white)), true));
    // The first number is the quad's slot, the second the sprite it shows. Sprites meant for quads
    // are loaded with true as the last argument.
    s().quad_create(7, 7);
    s().clear(blue);
    s().quad_begin();
    s().quad_draw_alpha(7, 10, 10, 128);
    s().quad_draw_alpha(7, 30, 10, 0);
    s().quad_end();
    const Color mixed = s().pixel(12, 12);
    // White at 128 over blue brings red and green to about 128. Blue is 255 in both layers, so it
    // has to stay exactly 255.
    EXPECT_NEAR(channel(mixed, 0), 128, 2);
    EXPECT_NEAR(channel(mixed, 8), 128, 2);
    EXPECT_EQ(channel(mixed, 16), 255);
    EXPECT_EQ(s().pixel(32, 12), blue);  // alpha 0 draws nothing
}

// A batch of quad draws makes exactly the frame of the same draws made one by
// one: whole small sprites at one alpha and another, turned and zoomed quads
// in between, draws that draw nothing, draws cut by the frame's edges.
TEST_F(ScreenTest, BatchedQuadDrawsMakeTheFrameOfSingleDraws) {
    Image spark = filled(10, 10, magenta);
    paint(spark, 2, 1, 6, 8, 0x20c0ff);
    // This band replaces part of the opaque one, so the sprite has magenta, opaque and
    // half-transparent pixels together.
    paint(spark, 1, 3, 8, 4, white, 200);
    ASSERT_TRUE(s().sprite_load(1, png("spark.png", spark), true));
    s().quad_create(1, 1);
    ASSERT_TRUE(s().sprite_load(2, png("turned.png", filled(12, 7, green)), true));
    s().quad_create(2, 2);
    s().quad_rotate(2, 33, false);
    s().quad_create(3, 1);
    s().quad_zoom(3, 23, 17);
    std::vector<QuadDraw> draws;
    for (int i = 0; i < 700; ++i) {
        const int quad = i % 97 == 0 ? 2 : i % 89 == 0 ? 3 : i % 151 == 0 ? 50 : 1;  // 50: no quad
        // Draws below 300 are opaque. From 300 to 499 alpha falls in steps of 50 draws: 60, 40,
        // 20, 0. After that every seventh index gets 0 and the others 300, which is beyond the 255
        // of full opacity.
        const int alpha = i < 300 ? 255 : i < 500 ? 180 - (i / 50) * 20 : i % 7 == 0 ? 0 : 300;
        // Positions lie between -8 and 1031 across and -8 and 775 down, so some sprites are cut by
        // the frame's edges or miss it altogether.
        draws.push_back({quad, (i * 37) % 1040 - 8, (i * 53) % 784 - 8, alpha});
    }
    // The comparison runs once without and once with a recording list, since both ways of drawing
    // must agree in either state.
    for (const bool recording : {false, true}) {
        DrawList kept;
        s().internals().recording = recording ? &kept : nullptr;
        s().clear(0x302010);
        for (const QuadDraw& d : draws) s().quad_draw_alpha(d.quad, d.x, d.y, d.alpha);
        const Image one_by_one = s().read_screen();
        const std::size_t commands = kept.commands.size();
        s().clear(0x302010);
        // The 700 draws are split into batches of 1, 255 and 444. Together they cover the list
        // once and in order, which matters because overlapping draws blend.
        s().quads_draw_alpha(std::span(draws).first(1));
        s().quads_draw_alpha(std::span(draws).subspan(1, 255));
        s().quads_draw_alpha(std::span(draws).subspan(256));
        EXPECT_TRUE(s().read_screen().rgba == one_by_one.rgba) << recording;
        // Batches must record as many commands as single draws, so the list doubles. Without
        // recording it stays empty and this compares 0 with 0.
        EXPECT_EQ(kept.commands.size(), 2 * commands) << recording;
        // The list dies at the end of this pass, so the screen must let go of its pointer first.
        s().internals().recording = nullptr;
    }
}

TEST_F(ScreenTest, QuadSkipsKeyPixels) {
    Image image = filled(8, 8, magenta);
    paint(image, 0, 0, 4, 8, red);
    s().sprite_set_colorkey(-1, magenta);
    ASSERT_TRUE(s().sprite_load(12, png("k.png", image), true));
    s().quad_create(12, 12);
    s().clear(green);
    s().quad_draw(12, 40, 40);
    EXPECT_EQ(s().pixel(41, 41), red);
    EXPECT_EQ(s().pixel(46, 41), green);
}

// A clockwise quarter turn of a 10 by 10 picture moves pixel (x, y) to (9 - y, x). The mark at 1
// to 2 in both directions thus lands on x 7 to 8 and y 1 to 2, giving the expected corner (107,
// 101). The cases -90 and 450 must match 270 and 90.
TEST_F(ScreenTest, QuadTurnsClockwiseAboutItsCentre) {
    Image image = filled(10, 10, magenta);
    paint(image, 1, 1, 2, 2, red);  // near the top-left corner
    ASSERT_TRUE(s().sprite_load(6, png("turn.png", image), true));
    s().quad_create(6, 6);
    struct Case {
        int degrees;
        int x, y;  // where the mark lands
    };
    for (const Case c : {Case{0, 101, 101}, Case{90, 107, 101}, Case{180, 107, 107}, Case{270, 101, 107},
                         Case{-90, 101, 107}, Case{450, 107, 101}}) {
        s().quad_rotate(6, c.degrees, false);
        s().clear(0);
        s().quad_draw(6, 100, 100);
        EXPECT_EQ(s().pixel(c.x, c.y), red) << c.degrees;
        EXPECT_EQ(s().pixel(c.x + 1, c.y + 1), red) << c.degrees;
        EXPECT_EQ(s().pixel(101, 101) == red, c.degrees % 360 == 0) << c.degrees;  // the mark has left
    }
    // With false the angle is set, with true it is added to the present one: 0 + 30 + 60 = 90.
    s().quad_rotate(6, 0, false);
    s().quad_rotate(6, 30, true);
    s().quad_rotate(6, 60, true);
    EXPECT_EQ(s().quad_angle(6) % 360, 90);
}

TEST_F(ScreenTest, ZoomSetsTheDrawnSizeFromTheTopLeft) {
    ASSERT_TRUE(s().sprite_load(8, png("z.png", filled(4, 4, red)), true));
    s().quad_create(8, 8);
    s().quad_zoom(8, 40, 20);
    s().clear(0);
    s().quad_draw(8, 200, 200);
    EXPECT_EQ(s().pixel(200, 200), red);
    EXPECT_EQ(s().pixel(239, 219), red);
    EXPECT_EQ(s().pixel(240, 210), 0u);
    EXPECT_EQ(s().pixel(220, 220), 0u);
    s().quad_create(8, 8);  // creating again starts from the sprite's size
    s().clear(0);
    s().quad_draw(8, 200, 200);
    EXPECT_EQ(s().pixel(203, 203), red);
    EXPECT_EQ(s().pixel(204, 204), 0u);
}

// Many sprites share one atlas texture; each must come out as itself, even
// zoomed up, with nothing of its neighbours at its edges.
TEST_F(ScreenTest, AtlasSpritesKeepTheirOwnPixels) {
    const std::vector<Color> colours{red, green, blue, 0xffff, 0x804020, 0xffff00, white, 0x808080};
    // Widths stay within 3 to 42 and heights within 2 to 31, so the atlas has to pack uneven
    // sizes. Sprites loaded one after another differ in colour, which makes a neighbour's pixels
    // visible. All are loaded before the first is drawn.
    for (int n = 1; n <= 33; ++n) {
        const int w = 3 + (n * 7) % 40;
        const int h = 2 + (n * 11) % 30;
        ASSERT_TRUE(s().sprite_load(n, png("s" + std::to_string(n) + ".png",
                                             filled(w, h, colours[static_cast<std::size_t>(n) % colours.size()])),
                                    true));
        s().quad_create(n, n);
    }
    for (int n = 1; n <= 33; ++n) {
        const Color c = colours[static_cast<std::size_t>(n) % colours.size()];
        s().clear(0x010101);
        s().quad_zoom(n, 64, 64);
        s().quad_draw(n, 300, 300);
        // Zoomed to 64 by 64, the quad covers 300 to 363 both ways. The four corners are where a
        // neighbour's texels would show first, and the last point lies near the middle.
        for (auto [x, y] : {std::pair{300, 300}, {363, 300}, {300, 363}, {363, 363}, {331, 331}}) {
            EXPECT_EQ(s().pixel(x, y), c) << "sprite " << n << " at " << x << "," << y;
        }
        EXPECT_EQ(s().pixel(364, 331), 0x010101u) << n;
        EXPECT_EQ(s().pixel(331, 299), 0x010101u) << n;
    }
}

TEST_F(ScreenTest, AbsentSpritesAndQuadsDrawNothing) {
    fs::path corrupt = dir_ / "corrupt.png";
    {
        std::vector<std::uint8_t> bytes = *png_encode(filled(16, 16, red));
        // Half of a valid PNG: the file exists and starts correctly, but its data breaks off,
        // which is a different failure from a missing file.
        bytes.resize(bytes.size() / 2);
        std::FILE* f = std::fopen(corrupt.string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ASSERT_TRUE(s().sprite_load(37, png("preview.png", filled(16, 16, red)), false));
    EXPECT_FALSE(s().sprite_load(37, (dir_ / "missing.png").string(), false));
    EXPECT_FALSE(s().sprite_exists(37));  // a failed reload leaves no stale picture
    EXPECT_FALSE(s().sprite_load(12, corrupt.string(), true));
    s().quad_create(12, 12);
    ASSERT_TRUE(s().sprite_load(39, png("plain.png", filled(16, 16, red)), false));
    s().quad_create(40, 39);  // a plain sprite carries no quad
    s().clear(green);
    s().quad_draw(40, 0, 0);
    s().sprite_draw(37, 0, 0);
    s().sprite_draw_transparent(12, 0, 0);
    s().quad_draw(12, 0, 0);
    // Quad 63 was never created, sprite 99 never loaded, and -1 is no slot; all three draws must
    // simply do nothing.
    s().quad_draw(63, 0, 0);
    s().sprite_draw(99, 0, 0);
    s().quad_draw(-1, 0, 0);
    // The draws above all start at (0, 0), so a 16 by 16 picture shown by mistake would cover this
    // one point.
    EXPECT_EQ(s().pixel(5, 5), green);
    EXPECT_EQ(s().sprite_width(37), 0);
    EXPECT_EQ(s().sprite_image(12), nullptr);
}

TEST_F(ScreenTest, ReloadedSpriteShowsItsNewPicture) {
    ASSERT_TRUE(s().sprite_load(37, png("one.png", filled(20, 20, red)), false));
    // Drawing the first picture before the reload makes sure that whatever the draw prepared from
    // it is replaced too.
    s().sprite_draw(37, 0, 0);
    ASSERT_TRUE(s().sprite_load(37, png("two.png", filled(30, 10, blue)), false));
    s().clear(0);
    s().sprite_draw(37, 0, 0);
    // (25, 5) lies only in the new 30 by 10 picture and (5, 15) only in the old 20 by 20 one.
    EXPECT_EQ(s().pixel(25, 5), blue);
    EXPECT_EQ(s().pixel(5, 15), 0u);
}

TEST_F(ScreenTest, TextDrawsUmlautsAndWidthGrowsWithLength) {
    ASSERT_TRUE(s().font_load(3, "Arial", 30));
    s().draw_font(3);
    EXPECT_GT(s().text_width("a"), 0);
    EXPECT_LT(s().text_width("a"), s().text_width("aa"));
    EXPECT_GT(s().text_height("a"), 20);
    EXPECT_EQ(s().text_width("\xE4"), s().text_width("a"));  // Liberation's ä is as wide as its a

    // The topmost lit row of a glyph: the dots of ä stand above the a.
    auto top_row = [&](const std::string& text) {
        s().clear(0);
        s().draw_begin(target_screen);
        s().draw_mode(mode_transparent_text);
        s().draw_text(100, 100, text, white);
        s().draw_end();
        const Image frame = s().read_screen();
        // Rows are scanned downwards from the text's y, and the first with a pixel brighter than
        // half counts; faint antialiasing is ignored. An empty area gives -1, which the assertions
        // below catch.
        for (int y = 100; y < 160; ++y) {
            for (int x = 100; x < 140; ++x) {
                if (frame.at(x, y)[0] > 128) return y;
            }
        }
        return -1;
    };
    const int a_top = top_row("a");
    const int umlaut_top = top_row("\xE4");
    ASSERT_GE(a_top, 0);
    ASSERT_GE(umlaut_top, 0);
    // The dots must begin at least three rows higher, more than a slight difference in
    // antialiasing would explain.
    EXPECT_LT(umlaut_top, a_top - 2);
}

TEST_F(ScreenTest, MissingFaceDrawsNoText) {
    EXPECT_FALSE(s().font_load(1, "No Such Face Anywhere", 20));
    // Selecting the slot whose load failed is allowed: text then measures 0 and draws nothing. The
    // same slot works once a later load succeeds.
    s().draw_font(1);
    s().clear(0);
    s().draw_text(10, 10, "Hallo", white);
    EXPECT_EQ(s().text_width("Hallo"), 0);
    const Image frame = s().read_screen();
    int lit = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) lit += frame.at(x, y)[0] != 0 ? 1 : 0;
    }
    EXPECT_EQ(lit, 0);
    EXPECT_TRUE(s().font_load(1, "Courier New", 20));
    s().draw_font(1);
    EXPECT_EQ(s().text_width("i"), s().text_width("W"));  // a monospaced face
}

// The level banner: a keyed sprite, filled with its key, with blue text on it,
// shown through a quad that must skip the key and carry the newest number.
TEST_F(ScreenTest, BannerSpriteTextHasSmoothEdgesAndNoKeyFringe) {
    // One step of blue below the text's colour: 254 against 255. The pixels of background and text
    // stay distinguishable, although they look alike.
    constexpr Color banner_key = 0xfe0000;
    ASSERT_TRUE(s().font_load(0, "Arial", 50));
    s().sprite_create(36, 150, 75, true);
    s().sprite_set_colorkey(36, banner_key);
    auto render = [&](const std::string& text) {
        s().draw_begin(36);
        s().draw_font(0);
        s().draw_mode(mode_transparent_text);
        // The box covers the whole sprite with the key, which wipes the previous number before the
        // new one is centred on (75, 38).
        s().draw_box(0, 0, 150, 75, banner_key);
        s().draw_text(75 - s().text_width(text) / 2, 38 - s().text_height(text) / 2, text, blue);
        s().draw_end();
        // The quad is created after the drawing has ended, so that it carries the number just
        // drawn.
        s().quad_create(36, 36);
    };
    render("1");
    const Image* image = s().sprite_image(36);
    ASSERT_NE(image, nullptr);
    int partial = 0;
    int solid = 0;
    for (int y = 0; y < 75; ++y) {
        for (int x = 0; x < 150; ++x) {
            const std::uint8_t* p = image->at(x, y);
            const bool key = p[0] == 0 && p[1] == 0 && p[2] == 254 && p[3] == 255;
            // An edge pixel must keep the pure text colour and express its coverage in alpha. Had
            // it been mixed with the key, the key's colour would show as a fringe around the text.
            const bool text = p[0] == 0 && p[1] == 0 && p[2] == 255 && p[3] > 0;
            EXPECT_TRUE(key || text) << x << "," << y;
            if (text && p[3] == 255) ++solid;
            if (text && p[3] < 255) ++partial;
        }
    }
    EXPECT_GT(solid, 50);
    EXPECT_GT(partial, 10);  // antialiased edges

    s().clear(green);
    s().quad_draw(36, 100, 100);
    EXPECT_EQ(s().pixel(101, 101), green);  // the key is skipped
    const Image frame = s().read_screen();
    int blue_on_screen = 0;
    for (int y = 100; y < 175; ++y) {
        for (int x = 100; x < 250; ++x) {
            const std::uint8_t* p = frame.at(x, y);
            if (p[0] == 0 && p[1] == 0 && p[2] == 255) ++blue_on_screen;
        }
    }
    // Pixels partly covered by text mix with the green background and drop out of this count, so
    // just the fully opaque ones remain.
    EXPECT_EQ(blue_on_screen, solid);

    // Redrawn with "8", the quad made anew shows a pixel the "1" left empty.
    const Image one = *image;
    render("8");
    const Image* eight = s().sprite_image(36);
    int x8 = -1;
    int y8 = -1;
    for (int y = 0; y < 75 && x8 < 0; ++y) {
        for (int x = 0; x < 150; ++x) {
            // Looks for a pixel that is solid text in the "8" and still key in the "1"; an old
            // picture would show the green background there.
            if (eight->at(x, y)[3] == 255 && eight->at(x, y)[2] == 255 && one.at(x, y)[2] == 254) {
                x8 = x;
                y8 = y;
                break;
            }
        }
    }
    ASSERT_GE(x8, 0);
    s().clear(green);
    s().quad_draw(36, 100, 100);
    EXPECT_EQ(s().pixel(100 + x8, 100 + y8), blue);
}

TEST_F(ScreenTest, GrabbedAreaIsSavedAsItsPicture) {
    s().clear(0);
    s().draw_box(10, 10, 5, 5, red);
    s().draw_box(15, 10, 5, 5, 0x336699);
    s().sprite_grab(38, 10, 10, 10, 5);
    s().draw_box(0, 0, 100, 100, white);  // later drawing does not reach the grab
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(s().sprite_save(38, path));
    const std::optional<Image> saved = png_load(path);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->width, 10);
    ASSERT_EQ(saved->height, 5);
    EXPECT_EQ(saved->at(0, 0)[0], 255);
    // Pixel (9, 4) comes from the second box, 0x336699, and is stored red first as 0x99, 0x66,
    // 0x33.
    EXPECT_EQ(saved->at(9, 4)[0], 0x99);
    EXPECT_EQ(saved->at(9, 4)[1], 0x66);
    EXPECT_EQ(saved->at(9, 4)[2], 0x33);
    EXPECT_EQ(saved->at(9, 4)[3], 255);

    s().draw_box(1016, 0, 8, 2, red);
    // The screen ends at x = 1023, so columns 0 to 3 of the grab are inside and 4 to 7 outside.
    // Those outside are black but opaque.
    s().sprite_grab(38, 1020, 0, 8, 2);  // half outside: the rest is black
    ASSERT_EQ(s().sprite_width(38), 8);
    EXPECT_EQ(s().sprite_image(38)->at(3, 1)[0], 255);
    EXPECT_EQ(s().sprite_image(38)->at(4, 1)[0], 0);
    EXPECT_EQ(s().sprite_image(38)->at(4, 1)[3], 255);
    EXPECT_FALSE(s().sprite_save(5, path));
}

// A grab of the size the sprite has fills it in place: the same memory, and
// none of the old picture left, not even outside the screen, nor its clip.
TEST_F(ScreenTest, AGrabOfTheSameSizeRefillsTheSpriteInPlace) {
    s().clear(red);
    s().sprite_grab(38, 1016, 0, 8, 2);
    s().sprite_clip(38, 0, 0, 1, 1);
    // Prepares the texels now, so that their address can be compared after the second grab and
    // draw.
    s().sprite_make_ready(38);
    const std::uint8_t* pixels = s().sprite_image(38)->rgba.data();
    const Pixel* ready = s().internals().sprites[38].texels.data();
    s().clear(0);
    s().draw_box(1016, 0, 8, 2, green);
    // Row 0 of the grab is screen row 1, where the box is green; row 1 is screen row 2, just below
    // the box and black. Only sprite pixels (0, 0) to (3, 0) are therefore green.
    s().sprite_grab(38, 1020, 1, 8, 2);  // half outside: the rest is black
    EXPECT_EQ(s().sprite_image(38)->rgba.data(), pixels);
    s().clear(white);
    s().sprite_draw(38, 100, 100);
    EXPECT_EQ(s().internals().sprites[38].texels.data(), ready);
    EXPECT_EQ(s().pixel(100, 100), green);
    EXPECT_EQ(s().pixel(103, 100), green);  // the whole sprite: the clip went with the old picture
    EXPECT_EQ(s().pixel(104, 100), 0u);     // outside the screen, where the old picture was red
    EXPECT_EQ(s().pixel(100, 101), 0u);
    EXPECT_EQ(s().pixel(107, 101), 0u);

    // The picture's pixels in the key's colour are skipped by a transparent draw.
    s().draw_box(1016, 0, 8, 2, green);
    // Two magenta pixels at the left of the top row. No key is set in this test, so the
    // transparent draw goes by the one the sprite already has.
    s().draw_box(1016, 0, 2, 1, magenta);
    s().sprite_grab(38, 1016, 0, 8, 2);
    s().clear(white);
    s().sprite_draw_transparent(38, 100, 100);
    EXPECT_EQ(s().pixel(100, 100), white);
    EXPECT_EQ(s().pixel(102, 100), green);
    s().sprite_draw(38, 200, 100);
    EXPECT_EQ(s().pixel(200, 100), magenta);  // an opaque draw shows them
}

// A prepared text is drawn from the cache, exactly as if it had been
// rendered by its draw.
TEST_F(ScreenTest, APreparedTextIsDrawnWithoutRenderingAgain) {
    ASSERT_TRUE(s().font_load(1, "Arial", 30));
    s().draw_font(1);
    s().clear(0);
    s().draw_text(20, 20, "Men\xFC", white);
    const Image drawn = s().read_screen();
    s().clear(0);
    ASSERT_TRUE(s().font_load(1, "Arial", 30));  // the cache no longer holds it
    s().draw_font(1);
    EXPECT_TRUE(s().prepare_text("Men\xFC", white));
    // True means the call rendered the text, false that the cache already held it.
    EXPECT_FALSE(s().prepare_text("Men\xFC", white));
    // Read after the preparation and before measuring, so neither text_width nor draw_text may
    // render the text again.
    const std::uint64_t rendered = s().internals().texts_rendered;
    const int width = s().text_width("Men\xFC");
    s().draw_text(20, 20, "Men\xFC", white);
    EXPECT_EQ(s().internals().texts_rendered, rendered);
    EXPECT_GT(width, 0);
    EXPECT_TRUE(s().read_screen().rgba == drawn.rgba);
    EXPECT_TRUE(s().prepare_text("Men\xFC", green));  // another colour is another text
}

TEST_F(ScreenTest, ReadScreenHoldsTheFrameDrawnSoFar) {
    s().clear(0x102030);
    s().draw_box(1000, 700, 24, 68, green);
    const Image frame = s().read_screen();
    ASSERT_EQ(frame.width, screen_width);
    ASSERT_EQ(frame.height, screen_height);
    const std::uint8_t* corner = frame.at(1023, 767);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(frame.at(0, 0)[0], 0x30);
    EXPECT_EQ(frame.at(0, 0)[2], 0x10);
    EXPECT_EQ(s().pixel(0, 0), 0x102030u);
    // A position outside the screen reads as 0, not as the colour it was cleared to.
    EXPECT_EQ(s().pixel(-1, 0), 0u);
}

// Closing one screen must not shut down what the other still uses, so the font is loaded before
// the first closes and used afterwards. The second round opens new screens after both of the first
// round are gone.
TEST(ScreenSessions, ScreensOpenTogetherAndOneAfterAnother) {
    for (int round = 0; round < 2; ++round) {
        auto first = testing::open_headless_screen();
        auto second = testing::open_headless_screen();
        ASSERT_TRUE(second->font_load(0, "Arial", 20));
        first.reset();  // the other screen keeps its fonts and renderer
        second->draw_font(0);
        second->clear(0);
        second->draw_text(0, 0, "W", white);
        EXPECT_GT(second->text_width("W"), 0);
        EXPECT_TRUE(second->active());
        second->flip();
        EXPECT_FALSE(second->close_requested());
        // With no input on a headless screen, polling has to return a default-constructed frame.
        EXPECT_EQ(second->poll_devices(), InputFrame{});
    }
}

}  // namespace
}  // namespace ombrast::platform

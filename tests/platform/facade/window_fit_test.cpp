#include "platform/facade/window_fit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace ombrast::platform {
namespace {

struct FitCase {
    const char* name;
    Box usable;
    Margins frame;
    Box expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class WindowedArea : public ::testing::TestWithParam<FitCase> {};

// The picture and the window's frame lie inside the usable area, 4:3, centred.
TEST_P(WindowedArea, FitsTheDesktop) {
    const FitCase& c = GetParam();
    const Box got = windowed_area(c.usable, c.frame);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.w, c.expected.w);
    EXPECT_EQ(got.h, c.expected.h);
    EXPECT_EQ(got.w * 3, got.h * 4);
    EXPECT_GE(got.x - c.frame.left, c.usable.x);
    EXPECT_GE(got.y - c.frame.top, c.usable.y);
    EXPECT_LE(got.x + got.w + c.frame.right, c.usable.x + c.usable.w);
    EXPECT_LE(got.y + got.h + c.frame.bottom, c.usable.y + c.usable.h);
}

constexpr Margins no_frame{};
constexpr Margins title_bar{30, 2, 2, 2};

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowedArea,
    ::testing::Values(FitCase{"1920x1080", {0, 0, 1920, 1080}, no_frame, {448, 156, 1024, 768}},
                      FitCase{"1280x1024", {0, 0, 1280, 1024}, no_frame, {128, 128, 1024, 768}},
                      FitCase{"1024x768", {0, 0, 1024, 768}, no_frame, {0, 0, 1024, 768}},
                      FitCase{"800x600", {0, 0, 800, 600}, no_frame, {0, 0, 800, 600}},
                      FitCase{"640x480", {0, 0, 640, 480}, no_frame, {0, 0, 640, 480}},
                      FitCase{"1920x1080_framed", {0, 0, 1920, 1080}, title_bar, {448, 170, 1024, 768}},
                      FitCase{"1024x768_framed", {0, 0, 1024, 768}, title_bar, {22, 30, 980, 735}},
                      FitCase{"800x600_framed", {0, 0, 800, 600}, title_bar, {22, 30, 756, 567}},
                      FitCase{"640x480_framed", {0, 0, 640, 480}, title_bar, {22, 30, 596, 447}},
                      // 1366x768 with a 27-pixel panel on top: the usable area starts below it.
                      FitCase{"1366x768_panel", {0, 27, 1366, 741}, {37, 0, 0, 0}, {215, 65, 936, 702}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// Seen at full size or larger, every logical pixel has a window pixel that
// maps back onto it, so the figure stays exactly where it was.
TEST(LogicalToWindow, MapsBackOntoTheSamePixelAtFullSizeAndAbove) {
    for (const Box shown : {Box{0, 0, 1024, 768}, Box{0, 32, 1280, 960}, Box{240, 0, 1440, 1080},
                            Box{7, 3, 2048, 1536}}) {
        for (int x = 0; x < 1024; x += 3) {
            int wx = 0;
            int wy = 0;
            logical_to_window(shown, x, x * 3 / 4, wx, wy);
            int lx = 0;
            int ly = 0;
            window_to_logical(shown, wx, wy, lx, ly);
            ASSERT_EQ(lx, x) << shown.w;
            ASSERT_EQ(ly, x * 3 / 4) << shown.w;
        }
    }
}

// F11 from a 1024x768 window to a 1280x1024 full screen: the pointer has not
// moved, so the figure stays at (300, 200) and the pointer is sent there.
TEST(PointerHold, ASwitchDoesNotMoveTheFigure) {
    PointerHold hold;
    const Box full_screen{0, 32, 1280, 960};
    int wx = 0;
    int wy = 0;
    hold.hold(full_screen, 300, 200, wx, wy);
    EXPECT_TRUE(hold.holding());
    EXPECT_EQ(hold.x(), 300);
    EXPECT_EQ(hold.y(), 200);
    int lx = 0;
    int ly = 0;
    window_to_logical(full_screen, wx, wy, lx, ly);
    EXPECT_EQ(lx, 300);
    EXPECT_EQ(ly, 200);

    hold.moved(wx, wy);  // the pointer arriving where it was sent
    EXPECT_TRUE(hold.holding());
    // Back to a window: the figure is still held at its first place.
    hold.hold(Box{0, 0, 1024, 768}, 0, 0, wx, wy);
    EXPECT_EQ(hold.x(), 300);
    EXPECT_EQ(hold.y(), 200);
    EXPECT_EQ(wx, 300);
    EXPECT_EQ(wy, 200);
    hold.moved(wx + 1, wy);  // the player moves the mouse: the figure follows it again
    EXPECT_FALSE(hold.holding());
}

// In a window smaller than the picture not every logical pixel has a window
// pixel of its own: the figure still stays exactly, the pointer goes to the
// nearest pixel.
TEST(PointerHold, AShrunkWindowKeepsTheFigureExactly) {
    PointerHold hold;
    const Box small{0, 0, 800, 600};
    int wx = 0;
    int wy = 0;
    hold.hold(small, 301, 203, wx, wy);
    EXPECT_EQ(hold.x(), 301);
    EXPECT_EQ(hold.y(), 203);
    int lx = 0;
    int ly = 0;
    window_to_logical(small, wx, wy, lx, ly);
    EXPECT_LE(std::abs(lx - 301), 1);
    EXPECT_LE(std::abs(ly - 203), 1);
}

TEST(Letterbox, FrameIsCentredWithBarsAndClicksInBarsAreClamped) {
    struct Case {
        int out_w, out_h;
        Box box;
    };
    for (const Case& c : {Case{1024, 768, {0, 0, 1024, 768}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                          Case{1280, 1024, {0, 32, 1280, 960}}, Case{512, 384, {0, 0, 512, 384}}}) {
        const Box b = letterbox(c.out_w, c.out_h);
        EXPECT_EQ(b.x, c.box.x) << c.out_w;
        EXPECT_EQ(b.y, c.box.y) << c.out_w;
        EXPECT_EQ(b.w, c.box.w) << c.out_w;
        EXPECT_EQ(b.h, c.box.h) << c.out_w;
    }
    const Box wide = letterbox(1920, 1080);
    struct Point {
        int wx, wy, x, y;
    };
    for (const Point p : {Point{240, 0, 0, 0}, Point{1679, 1079, 1023, 767}, Point{100, 540, 0, 384},
                          Point{1900, 540, 1023, 384}, Point{960, 540, 512, 384}, Point{239, -10, 0, 0}}) {
        int x = -1;
        int y = -1;
        window_to_logical(wide, p.wx, p.wy, x, y);
        EXPECT_EQ(x, p.x) << p.wx << "," << p.wy;
        EXPECT_EQ(y, p.y) << p.wx << "," << p.wy;
    }
}

}  // namespace
}  // namespace ombrast::platform

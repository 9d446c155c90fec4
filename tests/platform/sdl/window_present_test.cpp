// The picture a window shows, read back from an X server of the test's own:
// after a fresh window's first frame, after a whole frame, after frames told only what changed (the two shared
// images taking turns) and after the window lost its picture, every pixel
// is what one whole scale of the frame gives, with black bars and, in full
// screen, the arena's grey edge around it. Paced pictures reach the
// window in order, each reported once, never before its frame's deadline.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/drawing/frame.hpp"
#include "platform/drawing/frame_scaler.hpp"
#include "platform/facade/window_fit.hpp"
#include "platform/sdl/monotonic_clock.hpp"
#include "platform/sdl/session.hpp"
#include "platform/sdl/window_display.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ombrast::platform::sdl {
namespace {

constexpr int screen_w = 1280;  // 16:10: bars left and right, a fractional scale
constexpr int screen_h = 800;
constexpr Pixel edge = 0x404040;

// An Xvfb of the test's own on a free display, stopped with the test; the
// display and the video driver point at it meanwhile.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string size = std::to_string(screen_w) + "x" + std::to_string(screen_h) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        keep("DISPLAY", name_.c_str());
        keep("SDL_VIDEODRIVER", "x11");
    }
    ~OwnXServer() {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    const std::string& name() const { return name_; }

private:
    void keep(const char* variable, const char* value) {
        const char* old = std::getenv(variable);
        kept_.emplace_back(variable, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(variable, value, 1);
    }
    pid_t pid_ = -1;
    std::string name_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// SDL on a real X display opens a dbus connection, and its renderers'
// libraries (tried as the window opens) keep a few blocks until the process
// ends; they are not ours, so SDL's start-up and the window's opening are
// left out of the leak check (everything a present does is still checked).
class LeaksUnchecked {
public:
#if defined(__SANITIZE_ADDRESS__)
    LeaksUnchecked() { __lsan_disable(); }
    ~LeaksUnchecked() { __lsan_enable(); }
#else
    LeaksUnchecked() {}
    ~LeaksUnchecked() {}
#endif
    LeaksUnchecked(const LeaksUnchecked&) = delete;
    LeaksUnchecked& operator=(const LeaksUnchecked&) = delete;
};

bool start_sdl(SessionHold& session, std::string& error) {
    const LeaksUnchecked unchecked;
    return session.acquire(false, error);
}

bool open_window(WindowDisplay& display, bool windowed, std::string& error) {
    const LeaksUnchecked unchecked;
    return display.open(windowed, error);
}

::Window window_id(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// The window's pixels as the server holds them, 0xRRGGBB.
std::vector<Pixel> read_window(::Display* x, ::Window window, int w, int h) {
    std::vector<Pixel> out(static_cast<std::size_t>(w) * h, 0);
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    for (int y = 0; y < h; ++y) {
        for (int xx = 0; xx < w; ++xx) out[static_cast<std::size_t>(y) * w + xx] = XGetPixel(image, xx, y) & 0xffffff;
    }
    XDestroyImage(image);
    return out;
}

// What the window must show: the frame scaled whole into the letterbox,
// black around it, and in full screen a one-pixel grey edge just outside.
std::vector<Pixel> expected_window(const std::vector<Pixel>& frame, int w, int h, bool fullscreen) {
    const Box box = letterbox(w, h);
    FrameScaler scaler;
    scaler.resize(box.w, box.h);
    std::vector<Pixel> picture(static_cast<std::size_t>(box.w) * box.h, 0);
    scaler.scale(frame.data(), frame_pitch, picture.data(), box.w);
    const bool bars = box.w < w || box.h < h;
    std::vector<Pixel> out(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
            const bool ring = x >= box.x - 1 && x <= box.x + box.w && y >= box.y - 1 && y <= box.y + box.h;
            Pixel p = 0;
            if (inside) {
                p = picture[static_cast<std::size_t>(y - box.y) * box.w + (x - box.x)] & 0xffffff;
            } else if (ring && fullscreen && bars) {
                p = edge;
            }
            out[static_cast<std::size_t>(y) * w + x] = p;
        }
    }
    return out;
}

std::vector<Pixel> busy_frame() {
    std::vector<Pixel> frame(static_cast<std::size_t>(frame_pitch) * screen_height, 0);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xff000000u | (static_cast<Pixel>(i * 2654435761u) >> 8);
    return frame;
}

// Paints cell (column, row) of the frame anew and marks it changed.
void change_cell(std::vector<Pixel>& frame, CellRows& changed, int column, int row, Pixel colour) {
    for (int y = row * cell_height; y < (row + 1) * cell_height; ++y) {
        for (int x = column * cell_width; x < (column + 1) * cell_width; ++x) {
            frame[static_cast<std::size_t>(y) * frame_pitch + x] = colour;
        }
    }
    changed[static_cast<std::size_t>(row)] |= 1ull << column;
}

int count_wrong(const std::vector<Pixel>& shown, const std::vector<Pixel>& expected) {
    if (shown.size() != expected.size()) return -1;
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) wrong += shown[i] != expected[i];
    return wrong;
}

TEST(WindowPresent, EveryPixelShownIsTheWholeScaleOfTheFrame) {
    OwnXServer server;
    if (server.name().empty()) GTEST_SKIP() << "no Xvfb";
    ::Display* x = XOpenDisplay(server.name().c_str());
    ASSERT_NE(x, nullptr);
    SessionHold session;  // SDL stays started for both windows
    std::string error;
    ASSERT_TRUE(start_sdl(session, error)) << error;
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        WindowDisplay display;
        ASSERT_TRUE(open_window(display, windowed, error)) << error;
        display.set_frame_rate(0);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(display.window(), &w, &h);
        const ::Window window = window_id(display.window());
        ASSERT_NE(window, 0u);
        // Two frames without changes: each waits until the server has copied
        // what its image sent last, so the frame before is on the window.
        const CellRows nothing{};
        // A fresh window's images hold the fresh black frame: its first
        // present is told only the cells its first frame drew.
        std::vector<Pixel> frame(static_cast<std::size_t>(frame_pitch) * screen_height, opaque_black);
        const auto settle = [&] {
            display.show_changed(frame.data(), frame_pitch, nothing);
            display.show_changed(frame.data(), frame_pitch, nothing);
        };
        CellRows first{};
        change_cell(frame, first, 0, 0, 0xffff8000u);
        change_cell(frame, first, 33, 50, 0xff80ff00u);
        display.show_changed(frame.data(), frame_pitch, first);
        settle();
        EXPECT_EQ(count_wrong(read_window(x, window, w, h), expected_window(frame, w, h, !windowed)), 0) << "first";

        frame = busy_frame();
        display.show(frame.data(), frame_pitch);
        settle();
        EXPECT_EQ(count_wrong(read_window(x, window, w, h), expected_window(frame, w, h, !windowed)), 0) << "whole";

        // Changes in turns: each image is brought up by what changed since it was drawn.
        const Pixel colours[] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};
        for (int turn = 0; turn < 3; ++turn) {
            CellRows changed{};
            change_cell(frame, changed, 0, 0, colours[turn]);
            change_cell(frame, changed, 20 + turn, 40, colours[turn]);
            change_cell(frame, changed, 63, 95, colours[turn]);
            display.show_changed(frame.data(), frame_pitch, changed);
            if (turn == 1) settle();
        }
        settle();
        EXPECT_EQ(count_wrong(read_window(x, window, w, h), expected_window(frame, w, h, !windowed)), 0) << "changes";

        // Something else paints over the window and it is told to draw itself again.
        GC gc = XCreateGC(x, window, 0, nullptr);
        XSetForeground(x, gc, 0x00ff00);
        XFillRectangle(x, window, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(x, gc);
        XClearArea(x, window, 0, 0, 0, 0, True);
        XSync(x, False);
        display.poll();
        CellRows changed{};
        change_cell(frame, changed, 5, 5, 0xff123456u);
        display.show_changed(frame.data(), frame_pitch, changed);
        settle();
        EXPECT_EQ(count_wrong(read_window(x, window, w, h), expected_window(frame, w, h, !windowed)), 0) << "lost";
    }
    XCloseDisplay(x);
}

// Frame k of a 60 Hz schedule started at the first show is due k / 60 s
// after it: its picture must not be on the window sooner, whenever the
// server copies it. Frames without changes send nothing and report nothing.
TEST(WindowPresent, PacedPicturesAreShownInOrderNoSoonerThanTheirDeadlines) {
    OwnXServer server;
    if (server.name().empty()) GTEST_SKIP() << "no Xvfb";
    SessionHold session;
    std::string error;
    ASSERT_TRUE(start_sdl(session, error)) << error;
    WindowDisplay display;
    ASSERT_TRUE(open_window(display, true, error)) << error;
    std::vector<std::int64_t> shown;
    if (!display.take_shown_ns(shown)) GTEST_SKIP() << "no images shared with the server";
    shown.clear();
    display.set_frame_rate(60);
    std::vector<Pixel> frame = busy_frame();
    const std::int64_t before = monotonic_ns();
    display.show(frame.data(), frame_pitch);  // frame 0 starts the schedule
    constexpr int frames = 6;
    for (int k = 1; k < frames; ++k) {
        CellRows changed{};
        change_cell(frame, changed, k, k, 0xff000000u | static_cast<Pixel>(k * 0x203040));
        display.show_changed(frame.data(), frame_pitch, changed);
        display.show_changed(frame.data(), frame_pitch, CellRows{});  // a still frame between
    }
    display.set_frame_rate(0);
    display.show_changed(frame.data(), frame_pitch, CellRows{});
    display.show_changed(frame.data(), frame_pitch, CellRows{});  // both images' copies reported
    ASSERT_TRUE(display.take_shown_ns(shown));
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        SCOPED_TRACE(k);
        // picture k is frame 2k - 1 of the schedule (a still frame follows each)
        const std::int64_t due = k == 0 ? before : before + static_cast<std::int64_t>(2 * k - 1) * 1'000'000'000 / 60;
        EXPECT_GE(shown[static_cast<std::size_t>(k)], due);
        if (k > 0) {
            EXPECT_GT(shown[static_cast<std::size_t>(k)], shown[static_cast<std::size_t>(k - 1)]);
        }
    }
}

}  // namespace
}  // namespace ombrast::platform::sdl

#include "platform/drawing/bands.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "levels/boss.hpp"
#include "platform/facade/screen_internal.hpp"
#include "test_support.hpp"
#include "weapons/particles.hpp"

namespace ombrast::platform {
namespace {

// Thread counts compared with one thread: two, an odd count that does not
// divide the rows, and the most there ever are.
constexpr int thread_counts[] = {1, 2, 3, max_draw_threads};

// The frames a game shows after each of its frames: the menu, then play with
// enemies of every kind, rings of sparks and the boss, then the pause.
std::vector<std::vector<Pixel>> played_frames(int threads) {
    testing::HeadlessGame hg;
    Game& g = *hg;
    Screen::Impl& impl = hg.screen->internals();
    impl.use_draw_threads(threads);
    EXPECT_EQ(impl.bands->threads(), threads);
    g.save_highscores = false;
    startup(g);
    std::vector<std::vector<Pixel>> frames;
    auto play = [&](int n) {
        for (int f = 0; f < n; ++f) {
            g.life = std::max(g.life, 50);
            InputFrame in;
            in.mouse_x = 640;
            in.mouse_y = 520;
            g.input.feed(in);
            run_frame(g);
            frames.emplace_back(impl.frame.begin(), impl.frame.end());
        }
    };
    play(2);
    g.game_state = GameState::Playing;
    run_frame(g);
    g.level = 30;
    for (int k = 0; k < entity_kind_count; ++k) {
        testing::spawn_ready(g, static_cast<EntityKind>(k), 80 + 85 * k, 150 + 40 * (k % 5), 33 * k);
    }
    emit_ring_explosion(g, 500, 400);
    emit_ring_explosion(g, 120, 700);
    play(8);
    activate_boss(g);
    g.boss_y = 384;
    emit_ring_explosion(g, 900, 30);
    play(8);
    g.paused = true;  // the pause grabs the arena's picture to dim it
    play(2);
    return frames;
}

TEST(FrameBands, EveryThreadCountComposesTheSamePixels) {
    const std::vector<std::vector<Pixel>> one = played_frames(1);
    ASSERT_FALSE(one.empty());
    for (const int threads : thread_counts) {
        if (threads == 1) continue;
        const std::vector<std::vector<Pixel>> banded = played_frames(threads);
        ASSERT_EQ(banded.size(), one.size());
        for (std::size_t f = 0; f < one.size(); ++f) {
            EXPECT_TRUE(banded[f] == one[f]) << threads << " threads, frame " << f;
        }
    }
}

// Whatever reads the frame sees every draw made before it, and a draw keeps
// the sprite's pixels as they were when it was made.
struct Reads {
    Color pixel_after_box = 0;
    Image grabbed;
    Image shown;
};

Reads read_while_drawing(int threads) {
    std::unique_ptr<Screen> screen = testing::open_headless_screen();
    screen->internals().use_draw_threads(threads);
    Reads r;
    screen->clear(0x402010);
    screen->draw_box(100, 300, 400, 200, 0x00ff00);
    r.pixel_after_box = screen->pixel(300, 400);
    screen->sprite_create(5, 40, 30, true);
    screen->draw_begin(5);
    screen->draw_box(0, 0, 40, 30, 0x0000ff);
    screen->draw_end();
    screen->sprite_draw(5, 10, 10);
    screen->draw_begin(5);  // the sprite changes after a draw of it
    screen->draw_box(10, 10, 20, 10, 0xffffff);
    screen->draw_end();
    screen->sprite_draw(5, 600, 500);
    screen->draw_line(0, 0, 1023, 767, 0xff00ff);
    screen->sprite_grab(6, 0, 0, screen_width, screen_height);
    r.grabbed = *screen->sprite_image(6);
    screen->draw_circle(512, 384, 200, 0x00ffff);
    screen->flip();
    r.shown = screen->read_screen();
    return r;
}

TEST(FrameBands, ReadsSeeEveryDrawMadeBeforeThem) {
    const Reads one = read_while_drawing(1);
    EXPECT_EQ(one.pixel_after_box, 0x00ff00u);
    EXPECT_NE(one.grabbed.rgba, one.shown.rgba);  // the circle came after the grab
    for (const int threads : thread_counts) {
        const Reads banded = read_while_drawing(threads);
        EXPECT_EQ(banded.pixel_after_box, one.pixel_after_box) << threads;
        EXPECT_TRUE(banded.grabbed.rgba == one.grabbed.rgba) << threads;
        EXPECT_TRUE(banded.shown.rgba == one.shown.rgba) << threads;
    }
}

TEST(FrameBands, ThreadCountIsForcedByTheEnvironmentAndClamped) {
    const char* saved = std::getenv("OMBRAST_DRAW_THREADS");
    const std::string kept = saved != nullptr ? saved : "";
    const struct {
        const char* value;
        int want;
    } cases[] = {{"1", 1}, {"3", 3}, {"0", 1}, {"99", max_draw_threads}, {"-2", 1}};
    for (const auto& c : cases) {
        setenv("OMBRAST_DRAW_THREADS", c.value, 1);
        EXPECT_EQ(chosen_draw_threads(), c.want) << c.value;
    }
    setenv("OMBRAST_DRAW_THREADS", "many", 1);  // not a number: one thread, as unset
    EXPECT_EQ(chosen_draw_threads(), 1);
    unsetenv("OMBRAST_DRAW_THREADS");
    EXPECT_EQ(chosen_draw_threads(), 1);
    if (saved != nullptr) {
        setenv("OMBRAST_DRAW_THREADS", kept.c_str(), 1);
    } else {
        unsetenv("OMBRAST_DRAW_THREADS");
    }
}

}  // namespace
}  // namespace ombrast::platform

#include "app/playing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/frame_trace.hpp"
#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using nlohmann::json;
using platform::scan::esc;
using platform::scan::p;

// A scripted game from tile 05 with the pointer in the middle of the arena.
class PauseTest : public ::testing::Test {
protected:
    testing::HeadlessGame game;
    FrameTrace trace;
    platform::InputFrame input;
    std::int64_t frame_number = 0;

    void SetUp() override {
        startup(*game);
        input.mouse_x = 512;
        input.mouse_y = 600;
        step();  // the menu
        game->level = 4;
        game->endless_mode = 0;
        game->game_state = GameState::Playing;
        for (int i = 0; i < 5; ++i) step();
        ASSERT_GT(game->entities.count(), 0u);
    }

    void step() {
        game->input.feed(input);
        ASSERT_EQ(run_frame(*game), FrameResult::Continue);
        ++frame_number;
    }
    void tap(int code) {
        input.keys.set(static_cast<std::size_t>(code));
        step();
        input.keys.reset(static_cast<std::size_t>(code));
        step();
    }
    void hold_left(bool down) { input.buttons = down ? platform::button_left : 0; }
    int energy_balls() {
        int n = 0;
        for (const Shot& s : game->shots) n += s.kind == ShotKind::EnergyBall ? 1 : 0;
        return n;
    }

    // The trace of this frame without its frame number.
    json state() {
        json j = json::parse(trace.format(*game, 0));
        j.erase("frame");
        return j;
    }
};

TEST_F(PauseTest, PStopsEverythingAndPAgainGoesOn) {
    tap(p);  // released in the second frame, which still plays
    ASSERT_TRUE(game->paused);
    const json stopped = state();
    EXPECT_EQ(stopped["paused"], true);
    for (int i = 0; i < 60; ++i) {
        input.mouse_x = 100 + i;  // the pointer moves, the figure does not
        step();
        ASSERT_EQ(state(), stopped) << "paused frame " << i;
    }
    tap(p);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(state()["paused"], false);
    step();
    EXPECT_NE(state()["entities"], stopped["entities"]);
    EXPECT_EQ(game->input.mouse_x(), input.mouse_x);
}

TEST_F(PauseTest, EscWhilePausedReturnsToTheMenuAndTheNextGameIsNotPaused) {
    tap(p);
    tap(esc);
    EXPECT_EQ(game->game_state, GameState::Menu);
    step();
    game->game_state = GameState::Playing;
    step();
    EXPECT_FALSE(game->paused);
}

// A ball held into the pause is still held, and still the only one, after it.
TEST_F(PauseTest, ABallHeldThroughThePauseStaysHeld) {
    hold_left(true);
    step();
    step();
    ASSERT_NE(game->held_ball, nullptr);
    const int balls = energy_balls();
    tap(p);
    Shot* const ball = game->held_ball;
    ASSERT_NE(ball, nullptr);
    for (int i = 0; i < 30; ++i) step();
    tap(p);
    step();
    EXPECT_EQ(game->held_ball, ball);
    EXPECT_EQ(game->mouse_button_frames, 5);  // paused frames are not counted
    EXPECT_EQ(energy_balls(), balls);
}

// Pressing the button while paused and holding it into the running game
// makes no ball: it went down in no running frame.
TEST_F(PauseTest, AButtonPressedWhilePausedMakesNoBall) {
    tap(p);
    hold_left(true);
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(game->mouse_button_frames, 0);
    tap(p);
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(game->held_ball, nullptr);
    for (const Shot& s : game->shots) EXPECT_NE(s.kind, ShotKind::EnergyBall);
    hold_left(false);  // a fresh press after the pause makes one as always
    step();
    hold_left(true);
    step();
    EXPECT_NE(game->held_ball, nullptr);
}

// The paused arena is the last picture, darkened, with "Pause" in white in
// the middle; it does not darken further from frame to frame.
TEST_F(PauseTest, ThePausedArenaIsTheLastPictureDimmed) {
    input.keys.set(static_cast<std::size_t>(p));
    step();
    input.keys.reset(static_cast<std::size_t>(p));
    step();  // plays and draws the arena once more, then the pause begins
    const platform::Image before = game->screen.read_screen();
    step();
    const platform::Image paused = game->screen.read_screen();
    step();
    EXPECT_TRUE(game->screen.read_screen().rgba == paused.rgba);
    // Blue range circle 200 pixels right of the pointer.
    const std::uint8_t* lit = before.at(712, 600);
    const std::uint8_t* dimmed = paused.at(712, 600);
    ASSERT_EQ(lit[2], 255);
    EXPECT_GT(dimmed[2], 60);
    EXPECT_LT(dimmed[2], 140);
    int white = 0;
    for (int y = 300; y < 384; ++y) {
        for (int x = 400; x < 624; ++x) {
            const std::uint8_t* q = paused.at(x, y);
            if (q[0] == 255 && q[1] == 255 && q[2] == 255) ++white;
        }
    }
    EXPECT_GT(white, 200);
}

}  // namespace
}  // namespace ombrast

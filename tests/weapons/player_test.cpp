// The player figure and the energy-ball control: creation on the first frame
// of the press, the pull, the break-away beyond 200 pixels and the release.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/entity_update.hpp"
#include "levels/waves.hpp"
#include "test_support.hpp"
#include "weapons/player.hpp"
#include "weapons/shots.hpp"

namespace ombrast {
namespace {

// Runs the energy ball through whole frames and checks how it is created, steered and let go.
// frame() feeds the mouse, keeps the press counter, drops the held ball on release, then runs
// entities, shots and ball control in that order. The shot step moves the ball while the control
// changes its velocity, so a pull shows in the position one frame later. Tests that call the
// control alone set the counter by hand.
class PlayerTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    // The steps of a playing frame that move the ball: frame start (button
    // count, release), entities, shots, energy-ball control.
    void frame(int x, int y, bool button) {
        platform::InputFrame in;
        in.mouse_x = x;
        in.mouse_y = y;
        in.buttons = button ? platform::button_left : 0;
        game().input.feed(in);
        game().input.examine_mouse();
        game().input.examine_keyboard();
        // The count is 1 in the frame the button goes down, and that value creates a ball; higher
        // counts belong to the same press.
        if (game().input.mouse_button(1)) {
            ++game().mouse_button_frames;
        } else {
            game().mouse_button_frames = 0;
            // Cleared ahead of the shot step, so the ball already flies, ages and strikes as a
            // released one in this frame.
            game().held_ball = nullptr;
        }
        update_entities(game());
        update_shots(game());
        energy_ball_control(game());
    }

    // Holding a ball at (x, y) while the player stands at (px, py), button down.
    Shot& held_at(double x, double y, int px, int py) {
        // The button must have been up before, since a ball comes with count 1. It starts on the
        // player with velocity 0 and is moved afterwards.
        frame(px, py, true);
        Shot* ball = game().held_ball;
        EXPECT_NE(ball, nullptr);
        ball->x = x;
        ball->y = y;
        return *ball;
    }

    testing::HeadlessGame game_;
};

TEST_F(PlayerTest, ABallIsCreatedAtThePlayerOnlyInTheFrameTheButtonGoesDown) {
    frame(300, 200, true);
    ASSERT_EQ(game().shots.count(), 1u);
    Shot& ball = *game().shots.first();
    EXPECT_EQ(game().held_ball, &ball);
    EXPECT_EQ(ball.kind, ShotKind::EnergyBall);
    EXPECT_DOUBLE_EQ(ball.x, 300);
    EXPECT_DOUBLE_EQ(ball.y, 200);
    EXPECT_EQ(ball.friendly, 1);
    EXPECT_EQ(ball.active, 0);
    EXPECT_EQ(ball.lifetime, 0);
    EXPECT_DOUBLE_EQ(ball.vx, 0);  // at distance 0: no pull in its first frame
    EXPECT_DOUBLE_EQ(ball.vy, 0);
    // Counts 2 to 11 of the same press, so no second ball.
    for (int f = 0; f < 10; ++f) frame(300, 200, true);
    EXPECT_EQ(game().shots.count(), 1u);
    frame(300, 200, false);
    EXPECT_EQ(game().held_ball, nullptr);
    // The release reset the count, so this is count 1 again. The first ball is still listed, in
    // the second of its 86 active frames.
    frame(300, 200, true);
    EXPECT_EQ(game().shots.count(), 2u);
    EXPECT_EQ(game().shots.index_of(game().held_ball), 1);  // the new ball, appended
}

TEST_F(PlayerTest, TheHeldBallIsPulledByAUnitVectorTowardsThePlayer) {
    Shot& ball = held_at(330, 340, 300, 300);
    // Count 2 stands for the next frame of the press. The offset to the player is (-30, -40) and
    // the distance 50, which gives (-0.6, -0.8).
    game().mouse_button_frames = 2;
    energy_ball_control(game());
    EXPECT_DOUBLE_EQ(ball.vx, -0.6);
    EXPECT_DOUBLE_EQ(ball.vy, -0.8);
    EXPECT_EQ(game().held_ball, &ball);
}

TEST_F(PlayerTest, ThePullDividesByTheRoundedDistance) {
    Shot& ball = held_at(310.5, 300, 300, 300);  // 10.5 rounds to 10 (even)
    // The pull is -10.5 / 10, slightly more than one pixel; the exact distance would give -1.
    game().mouse_button_frames = 2;
    energy_ball_control(game());
    EXPECT_DOUBLE_EQ(ball.vx, -1.05);
}

TEST_F(PlayerTest, AHeldBallBreaksAwayWhenItsRoundedDistanceExceeds200) {
    struct Case {
        double distance;
        bool held;
    };
    // The rounded distance is compared with 200: 200.5 goes to the even 200 and holds, 200.6
    // becomes 201 and lets go.
    for (const Case c : {Case{200.4, true}, Case{200.5, true}, Case{200.6, false}, Case{201.5, false}}) {
        game().shots.clear();
        game().held_ball = nullptr;
        // Without this reset the press in held_at would be count 3 and bring no ball.
        game().mouse_button_frames = 0;
        Shot& ball = held_at(500 + c.distance, 400, 500, 400);
        game().mouse_button_frames = 2;
        energy_ball_control(game());
        EXPECT_EQ(game().held_ball != nullptr, c.held) << "distance " << c.distance;
        EXPECT_LT(ball.vx, 0) << "pulled in the break-away frame too";
    }
}

TEST_F(PlayerTest, ABallIsNotPulledWhileTheButtonIsUp) {
    Shot& ball = held_at(330, 340, 300, 300);
    testing::place_player(game(), 300, 300);
    // held_ball is still set here, so the unchanged velocity shows that the count decides about
    // the pull.
    game().mouse_button_frames = 0;
    energy_ball_control(game());
    EXPECT_DOUBLE_EQ(ball.vx, 0);
    EXPECT_DOUBLE_EQ(ball.vy, 0);
}

TEST_F(PlayerTest, AFastMoveLetsTheBallFlyOffWithItsVelocityAndNoNewBallComes) {
    frame(100, 400, true);
    Shot* ball = game().held_ball;
    ASSERT_NE(ball, nullptr);
    frame(400, 400, true);  // 300 away: pulled once, then let go
    EXPECT_EQ(game().held_ball, nullptr);
    EXPECT_DOUBLE_EQ(ball->vx, 1);
    // The button is still down, but held_ball is null, so the shot step treats the ball as
    // released and moves it by its last velocity.
    frame(400, 400, true);
    EXPECT_EQ(ball->active, 1);
    EXPECT_EQ(ball->fade, 0);
    EXPECT_DOUBLE_EQ(ball->x, 101);
    frame(400, 400, true);
    EXPECT_DOUBLE_EQ(ball->x, 102);  // no longer steered
    EXPECT_EQ(game().shots.count(), 1u);
}

TEST_F(PlayerTest, TheBallSwingsAroundAMovingPlayer) {
    frame(500, 400, true);
    Shot* ball = game().held_ball;
    ASSERT_NE(ball, nullptr);
    // The player steps 100 pixels right; the ball follows and overshoots.
    double farthest_right = 0;
    // The speed grows by 1 each frame, so after n frames the ball has covered n(n-1)/2 pixels: 91
    // after 14, 105 after 15, which is past the player at 600.
    for (int f = 0; f < 40 && game().held_ball != nullptr; ++f) {
        frame(600, 400, true);
        farthest_right = std::max(farthest_right, ball->x);
    }
    EXPECT_GT(farthest_right, 600);
    EXPECT_EQ(ball->active, 0);
    EXPECT_EQ(ball->age, 0);
}

TEST_F(PlayerTest, ABallHeldForLongNeverAgesOrFades) {
    frame(500, 400, true);
    Shot* ball = game().held_ball;
    // Far more than the 86 frames a released ball lasts.
    for (int f = 0; f < 500; ++f) frame(500, 400, true);
    ASSERT_EQ(game().held_ball, ball);
    EXPECT_EQ(ball->age, 0);
    EXPECT_EQ(ball->fade, 100);
    EXPECT_EQ(game().shots.count(), 1u);
}

TEST_F(PlayerTest, ClickAndReleaseLeavesAStillBallActiveFor86Frames) {
    frame(500, 400, true);
    // Counts active frames, so the press frame is left out and the release frame is the first.
    int frames = 0;
    frame(500, 400, false);
    ++frames;
    Shot* ball = game().shots.first();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->active, 1);
    // The bound of 200 ends the loop if the ball stays. 60 frames of lifetime and 26 of fading
    // make the 86.
    while (!game().shots.empty() && frames < 200) {
        EXPECT_DOUBLE_EQ(ball->x, 500);
        frame(500, 400, false);
        ++frames;
    }
    EXPECT_EQ(frames, 86);
}

TEST_F(PlayerTest, PressingOnAnActiveEnemyMakesTheBallVanishAndNeedsANewPress) {
    Entity& e = testing::spawn_ready(game(), EntityKind::Scheibe, 500, 400);
    frame(500, 400, true);
    ASSERT_EQ(game().shots.count(), 1u);
    // The ball was created after the last shot step, so this is the first one that tests it
    // against the enemy.
    frame(500, 400, true);
    EXPECT_TRUE(game().shots.empty());
    EXPECT_EQ(game().held_ball, nullptr);
    EXPECT_EQ(e.hits, 0);
    frame(500, 400, true);
    EXPECT_TRUE(game().shots.empty());
    frame(500, 400, false);
    // This new ball sits on the enemy too, but is counted before a shot step has tested it.
    frame(500, 400, true);
    EXPECT_EQ(game().shots.count(), 1u);
}

TEST_F(PlayerTest, TheFigureTurnsOneDegreePerFrame) {
    // draw_player turns quad 6, so the test has to create it first.
    game().screen.sprite_create(6, 50, 50, true);
    game().screen.quad_create(6, 6);
    const int start = game().screen.quad_angle(6);
    for (int f = 0; f < 3; ++f) draw_player(game());
    EXPECT_EQ(game().screen.quad_angle(6), start + 3);
}

}  // namespace
}  // namespace ombrast

// The shot step (lifetime, fading, speed limit, hit tests, removal) and the
// hostile kinds (homing, spiral, the player hit test).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemies/entity_update.hpp"
#include "levels/waves.hpp"
#include "state/angles.hpp"
#include "test_support.hpp"
#include "weapons/hostile_shots.hpp"
#include "weapons/particles.hpp"
#include "weapons/player.hpp"
#include "weapons/shots.hpp"

namespace ombrast {
namespace {

// Checks the shot step by calling update_shots directly, without the rest of a playing frame. The
// helpers put the player, shots and entities at exact places, and the tests set by hand what a
// frame would provide, such as the press counter and the hit radius. One step steers or places a
// shot by its kind, moves it, limits its speed, leaves a spark and tests for hits. Shots that
// should hit nothing start far from the player, so that fading alone ends them.
class ShotsTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    // The player stands where the mouse is. The press counter is not touched here, so tests that
    // create a held ball set it themselves.
    void place_player(int x, int y, bool button = false) {
        platform::InputFrame frame;
        frame.mouse_x = x;
        frame.mouse_y = y;
        frame.buttons = button ? platform::button_left : 0;
        game().input.feed(frame);
        game().input.examine_mouse();
    }

    // The shot starts with lifetime 0 and friendly 0 unless the test changes them. Tests keep the
    // returned reference while other shots are added or removed, so the list must not move its
    // elements.
    Shot& hostile(ShotKind kind, double x, double y, double vx, double vy, int damage = 8) {
        return fire_shot(game(), kind, x, y, vx, vy, damage);
    }

    // An entity that has faded in, with its hit radius set as its behaviour would.
    Entity& target(double x, double y, int radius) {
        // update_entities does not run in these tests, so the radius stays as set here.
        Entity& e = testing::spawn_ready(game(), EntityKind::Scheibe, x, y);
        e.radius = radius;
        return e;
    }

    // A flying (released) energy ball.
    Shot& flying_ball(double x, double y) {
        Shot& s = game().shots.add();
        s.kind = ShotKind::EnergyBall;
        s.x = x;
        s.y = y;
        s.friendly = 1;
        s.active = 1;
        return s;
    }

    // Number of shot steps until the list is empty (0: still there after max).
    int frames_until_gone(int max) {
        // Callers that have already done one step add 1 to the result. If the shot outlives max,
        // the 0 makes their comparison fail.
        for (int f = 1; f <= max; ++f) {
            update_shots(game());
            if (game().shots.empty()) return f;
        }
        return 0;
    }

    testing::HeadlessGame game_;
};

// --- lifetime and fading -------------------------------------------------------

TEST_F(ShotsTest, AHostileShotThatHitsNothingLastsItsLifetimePlus26Frames) {
    struct Case {
        int lifetime;  // as the creator sets it; 0 means 60
        int frames;
    };
    for (const Case c : {Case{0, 86}, Case{100, 126}, Case{180, 206}}) {
        game().shots.clear();
        place_player(0, 0);
        Shot& s = hostile(ShotKind::EBall, 2000, 2000, 0.5, 0);  // far off the screen: only fading ends it
        // Has to be set before the first step, which turns a lifetime of 0 into 60.
        s.lifetime = c.lifetime;
        update_shots(game());
        EXPECT_EQ(s.lifetime, c.lifetime == 0 ? 60 : c.lifetime);
        // Fading takes 26 steps: 25 bring the fade to 250, and with the next ten the shot is gone.
        // With lifetime 100 that is step 126; the 1 added is the step above.
        EXPECT_EQ(frames_until_gone(1000) + 1, c.frames) << "lifetime " << c.lifetime;
    }
}

TEST_F(ShotsTest, AShotFadesByTenPerFrameFromTheFrameAfterItsLifetime) {
    place_player(0, 0);
    Shot& s = hostile(ShotKind::GBall, 2000, 2000, 0, 0);
    for (int f = 1; f <= 60; ++f) update_shots(game());
    EXPECT_EQ(s.age, 60);
    EXPECT_EQ(s.fade, 0);
    update_shots(game());
    EXPECT_EQ(s.fade, 10);
    // Step 85 is the 25th after the lifetime, so the fade is 250 and the shot is still listed.
    for (int f = 62; f <= 85; ++f) update_shots(game());
    EXPECT_EQ(s.fade, 250);
    EXPECT_EQ(game().shots.count(), 1u);
}

TEST_F(ShotsTest, AReleasedBallCountsItsReleaseFrameAndIsGoneAfterIts86thActiveFrame) {
    place_player(300, 300, true);
    // Count 1 is what makes the control create a ball.
    game().mouse_button_frames = 1;
    energy_ball_control(game());  // created and held
    Shot* ball = game().held_ball;
    ASSERT_NE(ball, nullptr);
    update_shots(game());  // held: does not age
    EXPECT_EQ(ball->active, 0);
    EXPECT_EQ(ball->age, 0);
    EXPECT_EQ(ball->fade, 100);
    // Stands in for the release in a playing frame. The next step sees that the ball is no longer
    // held, makes it active and changes its fade from the 100 of a held ball to 0.
    game().held_ball = nullptr;  // the button went up
    update_shots(game());
    EXPECT_EQ(ball->active, 1);
    EXPECT_EQ(ball->fade, 0);
    EXPECT_EQ(ball->age, 1);
    EXPECT_EQ(frames_until_gone(200) + 1, 86);
}

// --- speed limit ---------------------------------------------------------------

TEST_F(ShotsTest, TheSpeedLimitWorksOnTheRoundedSpeed) {
    struct Case {
        double vx, vy;
        double after;  // speed after the step
    };
    // A rounded speed above 15 scales both components by 15 / rounded speed. The result need not
    // be exactly 15: 15.5 ends at about 14.53 and 16.5 at about 15.47, while (18, 24) becomes (9,
    // 12).
    const Case cases[] = {
        {15.4, 0, 15.4},             // rounds to 15: kept
        {15.5, 0, 15.5 * 15 / 16},   // rounds to 16 (even): slowed by 15/16
        {0, -16.5, 16.5 * 15 / 16},  // ties to even: 16, not 17
        {18, 24, 15.0},              // 30 along a diagonal: both components divided
    };
    for (const Case& c : cases) {
        game().shots.clear();
        place_player(0, 0);
        Shot& s = hostile(ShotKind::EBall, 2000, 2000, c.vx, c.vy);
        update_shots(game());
        EXPECT_NEAR(std::hypot(s.vx, s.vy), c.after, 1e-9) << "velocity " << c.vx << ", " << c.vy;
        // The cross product of old and new velocity is 0 when they are parallel. Unlike a ratio,
        // it also works for the three cases with a zero component.
        EXPECT_NEAR(s.vx * c.vy, s.vy * c.vx, 1e-9);  // direction kept
    }
}

TEST_F(ShotsTest, AShotMovesBeforeItsSpeedIsLimited) {
    place_player(0, 0);
    Shot& s = hostile(ShotKind::EBall, 1000, 1000, 30, 0);
    // The whole 30 pixels are covered before the limit acts; limiting first would give x 1015.
    update_shots(game());
    EXPECT_DOUBLE_EQ(s.x, 1030);
    EXPECT_DOUBLE_EQ(s.vx, 15);
}

// --- hits on entities and the boss ------------------------------------------------

TEST_F(ShotsTest, OneBallStrikesEveryActiveEntityInReachAndTheBossThenBurstsOnce) {
    Entity& a = target(400, 400, 40);
    Entity& b = target(420, 400, 25);
    Entity& c = target(400, 430, 30);
    Entity& far = target(600, 400, 40);
    game().boss_active = 1;
    game().boss_hp = 5;
    game().boss_x = 410;
    game().boss_y = 410;
    // About 7, 16 and 25 pixels from a, b and c, each within that entity's own radius, and about 7
    // from the boss; the fourth entity is 195 away. The ball must not be removed at the first
    // strike, or the others would be missed.
    flying_ball(405, 405);
    update_shots(game());
    for (Entity* e : {&a, &b, &c}) {
        EXPECT_EQ(e->hits, 1);
        EXPECT_EQ(e->hit, 1);
    }
    EXPECT_EQ(far.hits, 0);
    EXPECT_EQ(game().boss_hp, 4);
    EXPECT_TRUE(game().shots.empty());
    EXPECT_EQ(game().particles.count(), 1u + 40u);  // its trail spark and one burst
}

TEST_F(ShotsTest, AShieldedEntityOnlyFlashesItsShieldAndTheBallStillBursts) {
    Entity& e = target(400, 400, 30);
    // The shield takes the strike, so neither the hit count nor the hit mark changes, yet the ball
    // is used up with the same 40 burst particles.
    e.shielded = 1;
    flying_ball(400, 400);
    update_shots(game());
    EXPECT_EQ(e.hits, 0);
    EXPECT_EQ(e.hit, 0);
    EXPECT_EQ(e.shield_flash, 255);
    EXPECT_TRUE(game().shots.empty());
    EXPECT_EQ(game().particles.count(), 41u);
}

TEST_F(ShotsTest, EntitiesStillFadingInAreNeverStruck) {
    Entity& e = target(400, 400, 40);
    // spawn_ready delivers an active entity; this puts it back to fading in. The ball lies right
    // on it, so only the flag can prevent the strike.
    e.active = 0;
    Shot& ball = flying_ball(400, 400);
    update_shots(game());
    EXPECT_EQ(e.hits, 0);
    ASSERT_EQ(game().shots.count(), 1u);
    EXPECT_EQ(&*game().shots.begin(), &ball);
}

TEST_F(ShotsTest, TheReachIsAStrictComparison) {
    struct Case {
        double distance;  // from an entity of radius 25, or from the boss
        bool struck;
    };
    // An entity of radius 25 is reached from less than 32 pixels, 7 beyond its radius. Exactly 32
    // misses.
    const Case cases[] = {{32.0, false}, {31.99, true}, {0.0, true}};
    for (const Case c : cases) {
        // A ball that missed is still in the list and would be stepped again in the next case.
        game().shots.clear();
        game().entities.clear();
        Entity& e = target(400, 400, 25);
        flying_ball(400 + c.distance, 400);
        update_shots(game());
        EXPECT_EQ(e.hits, c.struck ? 1 : 0) << "distance " << c.distance;
    }
    // The boss has a fixed reach of 37 pixels here, with no radius to set.
    const Case boss_cases[] = {{37.0, false}, {36.99, true}};
    for (const Case c : boss_cases) {
        game().shots.clear();
        game().entities.clear();
        game().boss_active = 1;
        game().boss_hp = 10;
        game().boss_x = 500;
        game().boss_y = 300;
        flying_ball(500, 300 - c.distance);
        update_shots(game());
        EXPECT_EQ(game().boss_hp, c.struck ? 9 : 10) << "boss distance " << c.distance;
    }
}

TEST_F(ShotsTest, TheBossIsStruckOnlyWhileActiveWithHitPointsLeft) {
    struct Case {
        int active, hp, hp_after;
        bool ball_left;
    };
    // A strike needs boss_active to be exactly 1, so 2 lets the ball pass, and hit points above 0,
    // so they do not drop below 0 this way. A ball that strikes nothing stays in the list.
    for (const Case c : {Case{1, 1, 0, false}, Case{1, 0, 0, true}, Case{0, 5, 5, true}, Case{2, 5, 5, true}}) {
        game().shots.clear();
        game().boss_active = c.active;
        game().boss_hp = c.hp;
        game().boss_x = 512;
        game().boss_y = 200;
        flying_ball(512, 200);
        update_shots(game());
        EXPECT_EQ(game().boss_hp, c.hp_after);
        EXPECT_EQ(game().shots.count(), c.ball_left ? 1u : 0u);
    }
}

TEST_F(ShotsTest, AHeldBallTouchingAnActiveEntityVanishesWithoutStrikingIt) {
    Entity& e = target(400, 400, 25);
    place_player(400, 400, true);
    game().mouse_button_frames = 1;
    energy_ball_control(game());
    ASSERT_NE(game().held_ball, nullptr);
    update_shots(game());
    EXPECT_TRUE(game().shots.empty());
    // The pointer has to go together with the shot, or the ball control would go on steering one
    // that has left the list.
    EXPECT_EQ(game().held_ball, nullptr);
    EXPECT_EQ(e.hits, 0);
    EXPECT_EQ(e.hit, 0);
    EXPECT_EQ(game().particles.count(), 1u);  // the trail spark, no burst
}

TEST_F(ShotsTest, AHeldBallPassesEntitiesThatAreStillFadingIn) {
    Entity& e = target(400, 400, 25);
    // The counterpart of the test above: same place, but an entity that is not active leaves the
    // held ball alone.
    e.active = 0;
    place_player(400, 400, true);
    game().mouse_button_frames = 1;
    energy_ball_control(game());
    update_shots(game());
    EXPECT_EQ(game().shots.count(), 1u);
    EXPECT_NE(game().held_ball, nullptr);
}

TEST_F(ShotsTest, RemovingAShotDuringTheWalkStillStepsTheOthersInOrder) {
    place_player(100, 100);
    Shot& before = hostile(ShotKind::EBall, 2000, 2000, 1, 0);
    // Placed between the two others, so its removal happens in the middle of the walk.
    hostile(ShotKind::EBall, 100, 100, 0, 0, 3);  // on the player: hits and goes
    Shot& after = hostile(ShotKind::EBall, 3000, 3000, 1, 0);
    game().life = 100;
    update_shots(game());
    EXPECT_EQ(game().life, 97);
    ASSERT_EQ(game().shots.count(), 2u);
    EXPECT_DOUBLE_EQ(before.x, 2001);
    // Exactly one pixel: the shot behind the removed one was neither skipped nor stepped twice.
    EXPECT_DOUBLE_EQ(after.x, 3001);
    EXPECT_EQ(game().shots.index_of(&before), 0);
    EXPECT_EQ(game().shots.index_of(&after), 1);
    // A shot fired now joins the end.
    Shot& later = hostile(ShotKind::EBall, 0, 0, 0, 0);
    EXPECT_EQ(game().shots.index_of(&later), 2);
}

// --- hostile kinds and the player hit test -----------------------------------------

TEST_F(ShotsTest, AHostileShotHitsThePlayerBelow32PixelsOnly) {
    struct Case {
        double distance;
        bool hit;
    };
    // The limit is strict here as well: at 32.0 the shot flies on and leaves just its trail spark,
    // at 31.9 it costs 8 life and adds a burst of 40.
    for (const Case c : {Case{32.0, false}, Case{31.9, true}, Case{0.0, true}}) {
        game().shots.clear();
        game().particles.clear();
        game().life = 100;
        place_player(500, 400);
        hostile(ShotKind::GBall, 500 - c.distance, 400, 0, 0, 8);
        update_shots(game());
        EXPECT_EQ(game().life, c.hit ? 92 : 100) << "distance " << c.distance;
        EXPECT_EQ(game().shots.empty(), c.hit);
        EXPECT_EQ(game().particles.count(), c.hit ? 41u : 1u);
    }
}

TEST_F(ShotsTest, SeveralShotsCanHitThePlayerInOneFrame) {
    place_player(500, 400);
    game().life = 10;
    hostile(ShotKind::EBall, 500, 400, 0, 0, 8);
    hostile(ShotKind::YFollow, 510, 400, 0, 0, 8);
    update_shots(game());
    // 10 - 8 - 8: the first hit does not shield the player from the second, and the shot step lets
    // life go below 0.
    EXPECT_EQ(game().life, -6);
    EXPECT_TRUE(game().shots.empty());
}

// Testing before the move would miss in this frame, since 40 pixels is outside the reach of 32.
TEST_F(ShotsTest, ThePlayerIsTestedAfterTheMove) {
    place_player(500, 400);
    game().life = 100;
    hostile(ShotKind::EBall, 460, 400, 10, 0, 5);  // 40 away, 30 after the move
    update_shots(game());
    EXPECT_EQ(game().life, 95);
}

TEST_F(ShotsTest, AnEnergyBallNeverHurtsThePlayer) {
    place_player(500, 400);
    game().life = 100;
    flying_ball(500, 400);
    update_shots(game());
    EXPECT_EQ(game().life, 100);
}

// The pull is added to the velocity and does not replace it: the sideways 3 stays, so the missile
// flies a curve.
TEST_F(ShotsTest, AHomingMissileSteersOnePixelPerFrameTowardsThePlayer) {
    place_player(500, 400);
    Shot& s = hostile(ShotKind::YFollow, 500, 100, 3, 0);
    update_shots(game());
    // Steered before the move: (0, 300) / 300 added.
    EXPECT_DOUBLE_EQ(s.vx, 3);
    EXPECT_DOUBLE_EQ(s.vy, 1);
    EXPECT_DOUBLE_EQ(s.x, 503);
    EXPECT_DOUBLE_EQ(s.y, 101);
}

TEST_F(ShotsTest, AHomingMissileOnThePlayersPixelIsNotSteered) {
    place_player(500, 400);
    Shot& s = hostile(ShotKind::YFollow, 500.3, 400.2, 2, 0);
    // Called directly because update_shots would also run the player hit test and remove the shot.
    // It is about 0.36 pixels from the player; dividing by a distance rounded to 0 would ruin the
    // velocity.
    hostile_kind_step(game(), s);
    EXPECT_DOUBLE_EQ(s.vx, 2);
    EXPECT_DOUBLE_EQ(s.vy, 0);
    EXPECT_FALSE(std::isnan(s.vx));
}

TEST_F(ShotsTest, AHomingMissileFlyingAwayTurnsBackAndHitsThePlayer) {
    place_player(500, 400);
    game().life = 100;
    // The pull adds 1 per step, so the missile climbs 14 + 13 + ... + 1 = 105 pixels to y 195,
    // then falls. Held near 15 by the speed limit, it comes within reach of the player in step 34.
    Shot& s = hostile(ShotKind::YFollow, 500, 300, 0, -15, 8);
    s.lifetime = 180;
    double highest = 300;
    int frames = 0;
    while (!game().shots.empty() && frames < 100) {
        update_shots(game());
        ++frames;
        // The reference is read only while the shot is still listed, as the hit removes it.
        if (!game().shots.empty()) highest = std::min(highest, s.y);
    }
    EXPECT_LT(highest, 200);  // it flew on upwards for a while
    EXPECT_EQ(game().life, 92);
    EXPECT_LT(frames, 60);
}

TEST_F(ShotsTest, ASpiralBallJumpsOntoItsCircleOnItsFirstStep) {
    place_player(0, 0);
    // 100 pixels right of the centre, with a velocity it will never use.
    Shot& s = hostile(ShotKind::EBallSpiral, 612, 384, 6, 0, 2);
    s.angle = 90;
    s.spin = 2;
    s.lifetime = 100;
    // The radius comes from the present position: 100 pixels from the centre (512, 384) plus 6
    // gives 106. The angle is advanced by the spin first, from 90 to 92.
    update_shots(game());
    EXPECT_EQ(s.angle, 92);
    EXPECT_DOUBLE_EQ(s.vx, 0);
    EXPECT_DOUBLE_EQ(s.vy, 0);
    // Angle 0 points up and 90 to the right; y grows downwards, hence the minus before the cosine.
    EXPECT_DOUBLE_EQ(s.x, 512 + sin_deg(92) * 106);
    EXPECT_DOUBLE_EQ(s.y, 384 - cos_deg(92) * 106);
    update_shots(game());  // and 6 pixels farther out each frame
    EXPECT_EQ(s.angle, 94);
    EXPECT_NEAR(std::hypot(s.x - 512, s.y - 384), 112, 1e-9);
}

TEST_F(ShotsTest, ASpiralBallCreatedOffItsAngleJumpsToTheAngle) {
    place_player(0, 0);
    Shot& s = hostile(ShotKind::EBallSpiral, 512, 284, 0, 0, 2);  // above the centre
    // The position supplies the distance from the centre, not the direction. One step takes the
    // ball from 100 pixels above the centre to 106 pixels away at angle 178, almost straight
    // below.
    s.angle = 180;  // but its angle says below
    s.spin = -2;
    update_shots(game());
    EXPECT_EQ(s.angle, 178);
    EXPECT_NEAR(s.x, 512 + sin_deg(178) * 106, 1e-9);
    EXPECT_NEAR(s.y, 384 - cos_deg(178) * 106, 1e-9);
    EXPECT_GT(s.y, 384);
}

TEST_F(ShotsTest, EveryKindLeavesItsOwnSpark) {
    struct Case {
        ShotKind kind;
        int spark;
    };
    const Case cases[] = {{ShotKind::EnergyBall, spark_blue}, {ShotKind::EBall, spark_red},
                          {ShotKind::GBall, spark_green},     {ShotKind::LaserY, spark_yellow},
                          {ShotKind::YFollow, spark_yellow},  {ShotKind::EBallSpiral, spark_red}};
    for (const Case& c : cases) {
        game().shots.clear();
        // Emptied for each case, so that first() is the spark of this shot.
        game().particles.clear();
        place_player(0, 0);
        Shot& s = hostile(c.kind, 2000, 2000, 0, 0);
        // fire_shot leaves friendly at 0 even for this kind, and the step does not change the
        // flag, as the check below shows.
        if (c.kind == ShotKind::EnergyBall) s.friendly = 1;
        update_shots(game());
        ASSERT_EQ(game().particles.count(), 1u);
        EXPECT_EQ(game().particles.first()->quad, c.spark) << static_cast<int>(c.kind);
        EXPECT_EQ(s.friendly, c.kind == ShotKind::EnergyBall ? 1 : 0);
        EXPECT_EQ(s.active, 1);
    }
}

TEST_F(ShotsTest, ALaserKeepsItsDrawingAngle) {
    place_player(0, 0);
    Shot& s = hostile(ShotKind::LaserY, 2000, 2000, 1, 1, 3);
    // With 0 pointing up, 135 is down to the right, the direction of the velocity (1, 1). A laser
    // flies by its velocity, whereas a spiral ball's angle decides its position.
    s.angle = 135;
    for (int f = 0; f < 10; ++f) update_shots(game());
    EXPECT_EQ(s.angle, 135);
}

}  // namespace
}  // namespace ombrast

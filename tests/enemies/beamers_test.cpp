// Beamers: fade-in at full size, standing fire, the 60-frame teleport, the
// flee and target distance rules, and removal after the flash.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "enemies/entity_update.hpp"
#include "levels/waves.hpp"
#include "platform/files/image.hpp"
#include "state/angles.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

// Works in double, so whole pixel coordinates are converted before they are squared. An offset of
// 300 by 0 gives exactly 300.0, which the comparisons at the 300 pixel limit rely on.
double distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// The teleport target a beamer draws: arena points with margin 30 until one is
// more than 300 pixels from the player.
std::pair<int, int> predicted_target(platform::Random& rng, int px, int py) {
    // The generator comes in by reference, so each rejected candidate also uses up its two draws
    // and the caller's copy ends where the game's own generator should end. x must be drawn before
    // y.
    for (;;) {
        const int x = 30 + rng.random_int(1024 - 60);
        const int y = 30 + rng.random_int(768 - 60);
        // The comparison is strict: a candidate exactly 300 pixels away is drawn again.
        if (distance(x, y, px, py) > 300) return {x, y};
    }
}

using testing::load_marked_quad;

class BeamersTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    void place_player(int x, int y) { testing::place_player(game(), x, y); }

    // A beamer standing at its target, faded in.
    Entity& spawn_standing(EntityKind kind, int x, int y) {
        Entity& e = testing::spawn_ready(game(), kind, x, y);
        // The fade-in test shows this field going from 0 to 1 when the fade-in ends, so setting it
        // here skips that phase.
        e.aggressive = 1;
        e.radius = 30;
        // A target equal to its own place means there is nothing to travel to, so the beamer
        // stands at full size. A different target would start the shrinking.
        e.target_x = x;
        e.target_y = y;
        return e;
    }

    // Returns the frames, counted from 1, in which the number of shots changed. Any change other
    // than one more shot, a drop included, fails the test but does not stop the run.
    std::vector<int> fire_frames(int frames) {
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            const auto before = game().shots.count();
            update_entities(game());
            if (game().shots.count() != before) {
                EXPECT_EQ(game().shots.count(), before + 1) << "frame " << f;
                out.push_back(f);
            }
        }
        return out;
    }

    // gtest builds a new fixture for each test, so entities, shots, score and random state do not
    // carry over between tests. Loops inside one test have to clear them by hand.
    testing::HeadlessGame game_;
};

TEST_F(BeamersTest, FadesInAtFullSizeOnItsOwnPlaceAndFiresOnlyOnceFadedIn) {
    for (const EntityKind kind : {EntityKind::Beamer, EntityKind::Beamer2}) {
        game().entities.clear();
        game().shots.clear();
        // The two fractions lie on either side of 200, so the target check below covers rounding
        // down and rounding up.
        Entity& e = spawn_entity(game(), kind, 200.4, 199.6);
        place_player(900, 700);  // far away
        // Frame 84 is the last one before full alpha. That is the same count fade_in gives with a
        // step of 3: 84 * 3 = 252, and the 85th step reaches 255.
        for (int f = 1; f <= 84; ++f) {
            update_entities(game());
            ASSERT_EQ(e.radius, 30);
            ASSERT_EQ(e.aggressive, 0);
            ASSERT_EQ(e.active, 0);
        }
        EXPECT_EQ(e.target_x, 200);
        EXPECT_EQ(e.target_y, 200);
        EXPECT_EQ(game().shots.count(), 0u);
        update_entities(game());
        EXPECT_EQ(e.alpha, 255);
        EXPECT_EQ(e.aggressive, 1);
        EXPECT_EQ(e.active, 1);
        // Its target is its own rounded place: it does not creep there.
        EXPECT_EQ(e.x, 200.4);
        EXPECT_EQ(game().shots.count(), 1u);  // cooldown 0: fires in the frame its fade-in ends
    }
}

// The gap is 61, not 60: firing in frame 1 sets the countdown to 60, frames 2 to 61 bring it down
// to 0, and frame 62 is the first to find it at 0.
TEST_F(BeamersTest, StandingBeamerFiresAimedGreenBallsEverySixtyOneFrames) {
    Entity& e = spawn_standing(EntityKind::Beamer, 200, 200);
    place_player(800, 600);
    // Copied before the first update, so it replays the draws the beamer makes. It stays in step
    // only while nothing but the aim draws from the game's generator.
    platform::Random predictor = game().rng;
    const auto frames = fire_frames(130);
    const std::vector<int> expected = {1, 62, 123};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(e.x, 200);
    EXPECT_EQ(e.radius, 30);
    for (const Shot& s : game().shots) {
        // The player is farther than 150: the aim scatters, x term first.
        const int sx = predictor.random_int(50);
        const int sy = predictor.random_int(50);
        // Subtracting the draw and adding 25 centres the scatter on the player: a draw of 0 gives
        // 825, a draw of 25 gives 800.
        const double ax = 800 - sx + 25;
        const double ay = 600 - sy + 25;
        // The distance is rounded before the division, so the speed is about 8 rather than exactly
        // 8. Without scatter the distance would be 721.11, rounded to 721; 721 / 8 = 90.125, and
        // vx = 600 / 90.125, about 6.66.
        const int d = nearest(distance(200, 200, ax, ay));
        EXPECT_EQ(s.kind, ShotKind::GBall);
        EXPECT_EQ(s.x, 200);
        EXPECT_EQ(s.y, 200);
        EXPECT_DOUBLE_EQ(s.vx, (ax - 200) / (d / 8.0));
        EXPECT_DOUBLE_EQ(s.vy, (ay - 200) / (d / 8.0));
        EXPECT_EQ(s.damage, 8);
        EXPECT_EQ(s.lifetime, 0);
    }
}

TEST_F(BeamersTest, Beamer2FiresHomingMissilesInRandomDirectionsEvery101To151Frames) {
    spawn_standing(EntityKind::Beamer2, 200, 200);
    place_player(800, 600);
    platform::Random predictor = game().rng;
    // With gaps of at most 151 frames the 20th shot comes no later than frame 1 + 19 * 151 = 2870,
    // so the minimum of 15 checked next leaves some room.
    const auto frames = fire_frames(3000);
    ASSERT_GE(frames.size(), 15u);
    EXPECT_EQ(frames[0], 1);
    std::vector<int> expected_pauses;
    // Walks along with the frame list: shot i is the one created in frames[i]. This needs the
    // shots to stay in creation order and none to be removed.
    auto shot = game().shots.begin();
    for (std::size_t i = 0; i < frames.size(); ++i, ++shot) {
        // Each shot takes two draws, the direction first and then the pause. Swapping them would
        // put all later predictions out of step.
        const int a = predictor.random_int(360);
        const int pause = predictor.random_int(50);
        EXPECT_EQ(shot->kind, ShotKind::YFollow);
        EXPECT_EQ(shot->x, 200);
        EXPECT_EQ(shot->y, 200);
        EXPECT_DOUBLE_EQ(shot->vx, 15 * sin_deg(a));
        // Angles run clockwise from straight up while y grows downwards, hence the minus: 0
        // degrees gives vy = -15, and 90 degrees gives vx = 15.
        EXPECT_DOUBLE_EQ(shot->vy, -15 * cos_deg(a));
        EXPECT_EQ(shot->lifetime, 180);
        EXPECT_EQ(shot->damage, 8);
        // The last shot has no successor, so its pause is drawn to keep the predictor in step but
        // cannot be measured.
        if (i + 1 < frames.size()) {
            const int gap = frames[i + 1] - frames[i];
            // The countdown is 100 plus the drawn pause; the extra 1 is the frame that finds it at
            // 0 and fires.
            EXPECT_EQ(gap, 100 + pause + 1);
            EXPECT_GE(gap, 101);
            EXPECT_LE(gap, 151);
        }
    }
}

TEST_F(BeamersTest, TeleportShrinksThirtyFramesJumpsAndGrowsThirtyFrames) {
    Entity& e = spawn_standing(EntityKind::Beamer, 500, 400);
    place_player(500, 300);  // 100 pixels away: too near
    platform::Random predictor = game().rng;
    // The target is drawn in the first frame, against the player's position at that time. The
    // predictor moves on with it and is used again for the second flight below.
    const auto target = predicted_target(predictor, 500, 300);
    for (int f = 1; f <= 60; ++f) {
        // Chasing it while it shrinks does not change its target.
        if (f == 10) place_player(target.first, target.second);
        update_entities(game());
        // Frame 1 gives 29, frame 30 gives 0, frame 31 gives 1 and frame 60 is back at 30.
        const int expected_radius = f <= 30 ? 30 - f : f - 30;
        ASSERT_EQ(e.radius, expected_radius) << "frame " << f;
        ASSERT_EQ(e.target_x, target.first) << "frame " << f;
        ASSERT_EQ(e.target_y, target.second) << "frame " << f;
        // The jump falls in frame 30 itself, the frame in which the radius reaches 0, so that
        // frame already belongs to the new place.
        if (f < 30) {
            ASSERT_EQ(e.x, 500);
            ASSERT_EQ(e.y, 400);
        } else {
            ASSERT_EQ(e.x, target.first);
            ASSERT_EQ(e.y, target.second);
        }
    }
    // Grown back in frame 60 it fires, but at a player on its very centre: the
    // aimed ball has no direction and is not created; the countdown restarts.
    EXPECT_EQ(game().shots.count(), 0u);
    EXPECT_EQ(e.cooldown, 60);
    // The next frame finds the player near at full size and flees again.
    const auto next_target = predicted_target(predictor, target.first, target.second);
    update_entities(game());
    EXPECT_EQ(e.radius, 29);
    // The match also shows that the failed shot of frame 60 drew nothing: within 150 pixels the
    // aim has no scatter, so the predictor is still in step.
    EXPECT_EQ(std::make_pair(e.target_x, e.target_y), next_target);
    EXPECT_EQ(e.cooldown, 59);
}

TEST_F(BeamersTest, FleesOnlyWhenThePlayerIsNearerThan300) {
    struct Case {
        int player_x;
        bool flees;
    };
    // The beamer stands at x 500, so the cases are 300 and 299 pixels away on the right, then the
    // same on the left. Exactly 300 does not count as near.
    const Case cases[] = {{800, false}, {799, true}, {200, false}, {201, true}};
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& e = spawn_standing(EntityKind::Beamer, 500, 400);
        // A long countdown keeps the beamer from firing, so only the decision to flee is tested.
        e.cooldown = 1000;
        place_player(c.player_x, 400);
        update_entities(game());
        EXPECT_EQ(e.radius, c.flees ? 29 : 30) << c.player_x;
        if (!c.flees) {
            EXPECT_EQ(e.target_x, 500);
            EXPECT_EQ(e.target_y, 400);
        }
    }
}

TEST_F(BeamersTest, ACandidateExactly300FromThePlayerIsRejected) {
    platform::Random predictor = game().rng;
    // Peeks at the first candidate the beamer will draw, so that the player can be put exactly 300
    // pixels from it. The prediction holds only if spawning and placing the player draw nothing.
    const int first_x = 30 + predictor.random_int(1024 - 60);
    const int first_y = 30 + predictor.random_int(768 - 60);
    // Picks the side that keeps the player inside the arena: a candidate at x 400 puts the player
    // at 100, one at x 200 puts it at 500.
    const int px = first_x >= 300 ? first_x - 300 : first_x + 300;
    const int py = first_y;
    ASSERT_EQ(distance(first_x, first_y, px, py), 300.0);
    // The predictor is already past the first candidate, so this is the next acceptable one.
    const auto expected = predicted_target(predictor, px, py);
    Entity& e = spawn_standing(EntityKind::Beamer, px, py + 50);
    e.cooldown = 1000;
    place_player(px, py);
    update_entities(game());
    EXPECT_NE(std::make_pair(e.target_x, e.target_y), std::make_pair(first_x, first_y));
    EXPECT_EQ(std::make_pair(e.target_x, e.target_y), expected);
    EXPECT_GT(distance(e.target_x, e.target_y, px, py), 300.0);
}

TEST_F(BeamersTest, EveryTargetKeepsTheMarginAndTheSafetyDistance) {
    Entity& e = spawn_standing(EntityKind::Beamer, 500, 400);
    // More than the 200 * 60 = 12000 frames of this test, so no shot and no aim scatter come in
    // between.
    e.cooldown = 100'000;
    for (int jump = 0; jump < 200; ++jump) {
        // The player always stands just beside the beamer, so it keeps fleeing.
        const int px = nearest(e.x) + 10;
        const int py = nearest(e.y);
        place_player(px, py);
        // The first frame of a flight draws the target and shrinks the beamer by one, so both can
        // be checked before the jump.
        update_entities(game());
        ASSERT_EQ(e.radius, 29);
        ASSERT_GT(distance(e.target_x, e.target_y, px, py), 300.0);
        ASSERT_GE(e.target_x, 30);
        ASSERT_LE(e.target_x, 994);
        ASSERT_GE(e.target_y, 30);
        ASSERT_LE(e.target_y, 738);
        // Completes the 60 frames of the teleport. The new place is more than 300 pixels from the
        // player, so the beamer waits there at full size until the next round moves the player
        // beside it.
        for (int f = 2; f <= 60; ++f) update_entities(game());
        ASSERT_EQ(e.radius, 30);
        ASSERT_EQ(e.x, e.target_x);
    }
}

TEST_F(BeamersTest, DyingBeamerTeleportsAndFiresUntilItsFlashFadesThenPaysOnce) {
    struct Case {
        EntityKind kind;
        int score;
    };
    const Case cases[] = {{EntityKind::Beamer, 18}, {EntityKind::Beamer2, 34}};
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        game().score = 0;
        Entity& e = spawn_standing(c.kind, 500, 400);
        e.hits = 3;
        e.hit = 1;
        place_player(500, 300);  // near: it flees while dying
        int frames = 0;
        // The cap ends the loop with a failed count if the beamer is never removed, instead of
        // letting the test hang.
        while (!game().entities.empty() && frames < 100) {
            update_entities(game());
            ++frames;
            if (frames == 5) {
                EXPECT_EQ(e.radius, 25);
                e.hit = 1;  // a further hit postpones the removal
            }
        }
        // A hit starts the flash at 255 and each frame takes 20 off, so it is gone after 13
        // frames. The second hit comes after frame 5 and starts that count afresh, giving 18
        // frames instead of 13.
        EXPECT_EQ(frames, 5 + 13) << static_cast<int>(c.kind);
        EXPECT_EQ(game().score, c.score);
    }
}

TEST_F(BeamersTest, TeleportFrameDrawsTheBodyAtTheOldPlaceAndTheFlashAtTheNewOne) {
    const auto dir = testing::make_temp_dir("beamers-draw");
    constexpr platform::Color red = 0x0000ff, white = 0xffffff;
    load_marked_quad(game(), dir, 22, 61, red, true);    // body, full size 61x61
    load_marked_quad(game(), dir, 24, 61, white, true);  // flash
    Entity& e = spawn_standing(EntityKind::Beamer, 500, 400);
    // Sets up the middle of a teleport by hand. The player is 500 pixels from the old place and
    // about 632 from the new one, so no fleeing replaces this target.
    e.target_x = 700;
    e.target_y = 300;
    e.radius = 1;  // the last frame of its shrinking
    e.hit = 1;
    place_player(100, 100);
    game().screen.clear(0);
    update_entities(game());
    ASSERT_EQ(e.radius, 0);
    ASSERT_EQ(e.x, 700);
    // Body: 3x3 around the old centre, drawn before the radius fell to 0.
    for (int y = 399; y <= 401; ++y) {
        for (int x = 499; x <= 501; ++x) EXPECT_EQ(game().screen.pixel(x, y), red) << x << "," << y;
    }
    // A radius of 1 covers 2 * 1 + 1 = 3 pixels, 499 to 501, so the pixels next to that square
    // must still be black.
    EXPECT_EQ(game().screen.pixel(498, 400), 0u);
    EXPECT_EQ(game().screen.pixel(502, 400), 0u);
    EXPECT_EQ(game().screen.pixel(500, 398), 0u);
    EXPECT_EQ(game().screen.pixel(500, 402), 0u);
    // Flash: 1x1 at the new place.
    EXPECT_EQ(game().screen.pixel(700, 300), white);
    EXPECT_EQ(game().screen.pixel(701, 300), 0u);
    EXPECT_EQ(game().screen.pixel(699, 300), 0u);
    EXPECT_EQ(game().screen.pixel(700, 301), 0u);
    // Grown back to full size it covers 61x61 pixels again.
    e.flash = 0;
    // One pixel per frame brings the radius from 0 back to 30. The flash was cleared first so that
    // the pixels read below show the body alone.
    for (int f = 0; f < 30; ++f) update_entities(game());
    ASSERT_EQ(e.radius, 30);
    game().screen.clear(0);
    update_entities(game());
    // 700 - 30 = 670 and 300 - 30 = 270 are the first column and row of the body, 730 and 330 the
    // last; one pixel further out is black.
    EXPECT_EQ(game().screen.pixel(670, 270), red);
    EXPECT_EQ(game().screen.pixel(730, 330), red);
    EXPECT_EQ(game().screen.pixel(669, 300), 0u);
    EXPECT_EQ(game().screen.pixel(731, 300), 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

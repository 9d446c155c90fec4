// Discs (bounce, ring explosion, dying) and drones (wander, fade-in,
// aggression, aimed shots).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "enemies/entity_update.hpp"
#include "levels/waves.hpp"
#include "state/angles.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

// Shared by the disc and the drone tests; the parameterised bounce test derives from it as well.
class DiscsDronesTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    void place_player(int x, int y) { testing::place_player(game(), x, y); }

    Entity& ready(EntityKind kind, double x, double y) { return testing::spawn_ready(game(), kind, x, y); }

    // Runs frames of the entity walk; per frame (1-based), how many shots were created.
    std::vector<int> shots_per_frame(int frames) { return testing::shots_per_frame(game(), frames); }

    testing::HeadlessGame game_;
};

// --- disc -----------------------------------------------------------------

struct BounceCase {
    // The start values, each position followed by its velocity. The rows of the table below depend
    // on this member order.
    double x, vx, y, vy;
    double x1, vx1, y1, vy1;  // after one frame
    double x2, y2;            // after two
};
// Shown in the test's name: where the disc starts and how it moves.
void PrintTo(const BounceCase& c, std::ostream* os) {
    *os << "at " << c.x << "," << c.y << " moving " << c.vx << "," << c.vy;
}

// Adds the parameter to the common fixture, so TEST_P can use the helpers above together with
// GetParam.
class DiscBounceTest : public DiscsDronesTest, public ::testing::WithParamInterface<BounceCase> {};

// The disc moves first and is then compared with the border. A turn only changes the sign of the
// velocity; the position is not pushed back, so a disc may stand outside for a frame.
TEST_P(DiscBounceTest, TurnsOnTheNewPositionInTheFrameItCrossesTheBorder) {
    const BounceCase& c = GetParam();
    Entity& disc = ready(EntityKind::Scheibe, c.x, c.y);
    disc.vx = c.vx;
    disc.vy = c.vy;
    update_entities(game());
    EXPECT_DOUBLE_EQ(disc.x, c.x1);
    EXPECT_DOUBLE_EQ(disc.vx, c.vx1);
    EXPECT_DOUBLE_EQ(disc.y, c.y1);
    EXPECT_DOUBLE_EQ(disc.vy, c.vy1);
    // The second frame shows that a turned disc heads back in: it returns to where it started.
    update_entities(game());
    EXPECT_DOUBLE_EQ(disc.x, c.x2);
    EXPECT_DOUBLE_EQ(disc.y, c.y2);
}

// Each row gives x, vx, y, vy, the same four after one frame, then x and y after two. For example
// y 727 + 3 = 730 lies past the lower border, so vy becomes -3 and the next frame is back at 727.
INSTANTIATE_TEST_SUITE_P(
    Borders, DiscBounceTest,
    ::testing::Values(
        // x 41, vx -4: ends at 37 turned, back at 41 a frame later.
        BounceCase{41, -4, 300, 0, 37, 4, 300, 0, 41, 300},
        BounceCase{983, 4, 300, 0, 987, -4, 300, 0, 983, 300},
        // Exactly on the border is inside: it turns only one step later.
        BounceCase{44, -4, 300, 0, 40, -4, 300, 0, 36, 300},
        // Beyond the border but already heading in: left alone.
        BounceCase{36, 2, 300, 0, 38, 2, 300, 0, 40, 300},
        BounceCase{500, 0, 727, 3, 500, 0, 730, -3, 500, 727},
        BounceCase{500, 0, 42, -3, 500, 0, 39, 3, 500, 42},
        // Both axes in one frame, each on its own.
        BounceCase{42, -3, 726, 3, 39, 3, 729, -3, 42, 726}));

TEST_F(DiscsDronesTest, ANewDiscMovesWhileFadingInAndBecomesActiveInItsEightyFifthFrame) {
    Entity& disc = spawn_entity(game(), EntityKind::Scheibe, 300, 300);
    // One pixel per frame makes x count the frames: 300 + 84 = 384 after 84 updates, so fading in
    // does not hold the disc back.
    disc.vx = 1;
    for (int f = 1; f <= 84; ++f) update_entities(game());
    // The 84th frame is still one step short of full alpha, so the disc is not active yet.
    EXPECT_EQ(disc.active, 0);
    EXPECT_DOUBLE_EQ(disc.x, 384);
    update_entities(game());
    EXPECT_EQ(disc.active, 1);
    EXPECT_EQ(disc.radius, 40);
}

TEST_F(DiscsDronesTest, AHitDiscExplodesAtOnceStandsStillAndLeavesAfterThirteenFrames) {
    Entity& disc = ready(EntityKind::Scheibe, 300, 300);
    disc.vx = 2;
    // One hit is enough to destroy a disc. Both fields are set, since hits holds the total while
    // hit announces a new one and starts the flash.
    disc.hits = 1;
    disc.hit = 1;
    update_entities(game());  // the reaction frame: moves once more, then flashes
    EXPECT_EQ(game().particles.count(), 100u);
    // Marks the explosion as done; later frames and later hits find it set and create no more
    // particles.
    EXPECT_EQ(disc.dying, 1);
    EXPECT_DOUBLE_EQ(disc.x, 302);
    // The flash stands at 255 - 12 * 20 = 15 after frame 12, so the disc is still there. Frame 13
    // takes it to 0 and removes the disc.
    for (int f = 2; f <= 12; ++f) {
        update_entities(game());
        ASSERT_EQ(game().entities.count(), 1u) << "frame " << f;
        ASSERT_DOUBLE_EQ(disc.x, 302) << "a flashing disc stands still";
    }
    update_entities(game());
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 1);
    EXPECT_EQ(game().particles.count(), 100u);  // one explosion only
}

TEST_F(DiscsDronesTest, ASecondHitOnADyingDiscRestartsTheFlashWithoutASecondExplosion) {
    Entity& disc = ready(EntityKind::Scheibe, 300, 300);
    disc.hits = 1;
    disc.hit = 1;
    for (int f = 1; f <= 5; ++f) update_entities(game());
    // Five frames of the flash have passed. The new hit starts it again at 255, so the disc leaves
    // in frame 5 + 13 = 18 rather than in frame 13.
    disc.hits = 2;
    disc.hit = 1;
    for (int f = 6; f <= 17; ++f) {
        update_entities(game());
        ASSERT_EQ(game().entities.count(), 1u) << "frame " << f;
    }
    update_entities(game());  // 13th frame after the second reaction
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 1);
    // Still the particles of the first explosion alone, as dying was already set when the second
    // hit came.
    EXPECT_EQ(game().particles.count(), 100u);
}

// --- drone ----------------------------------------------------------------

TEST_F(DiscsDronesTest, ADroneReachesFullAlphaInFrame51AndIsActiveFromFrame52) {
    // About 640 pixels away, well beyond the 350 at which a drone turns aggressive.
    place_player(0, 0);
    Entity& drone = spawn_entity(game(), EntityKind::Drohne, 500, 400);
    // The step is 5 per frame: 50 * 5 = 250, and frame 51 reaches 255.
    for (int f = 1; f <= 50; ++f) update_entities(game());
    EXPECT_EQ(drone.alpha, 250);
    update_entities(game());
    EXPECT_EQ(drone.alpha, 255);
    // Unlike an entity faded in by fade_in, a drone is not active in the frame that reaches full
    // alpha but one frame later.
    EXPECT_EQ(drone.active, 0);
    update_entities(game());
    EXPECT_EQ(drone.active, 1);
    EXPECT_EQ(drone.angle, -52);  // one degree anticlockwise per frame
    EXPECT_EQ(drone.radius, 25);
}

TEST_F(DiscsDronesTest, ADroneNearerThan350TurnsAggressiveAndFiresInThatFrame) {
    struct Case {
        int player_y;
        bool aggressive;
    };
    // The drone moves from (500, 400) to (500, 403) before it looks.
    for (const Case c : {Case{53, false}, Case{54, true}}) {
        // A new game for each case, so the first case leaves no shots or random draws behind for
        // the second.
        testing::HeadlessGame fresh;
        Game& g = *fresh;
        testing::place_player(g, 500, c.player_y);
        Entity& drone = spawn_entity(g, EntityKind::Drohne, 500, 400);
        // Full alpha from the start, so the drone acts in the very first update instead of fading
        // in for 51 frames.
        drone.alpha = 255;
        // Straight below the drone, so its step of 3 pixels changes y alone and the distance to
        // the player stays a whole number.
        drone.target_x = 500;
        drone.target_y = 700;
        platform::Random copy = g.rng;
        update_entities(g);
        EXPECT_DOUBLE_EQ(drone.y, 403);
        EXPECT_EQ(drone.aggressive, c.aggressive ? 1 : 0) << "player y " << c.player_y;
        ASSERT_EQ(g.shots.count(), c.aggressive ? 1u : 0u);
        if (!c.aggressive) continue;
        // 349 pixels away: the aim scatters, x drawn first.
        const int sx = copy.random_int(50);
        const int sy = copy.random_int(50);
        // The shot starts from the place after the move, so the aim is computed from (500, 403) as
        // well.
        const auto v = aimed_velocity(500, 403, 500 - sx + 25, c.player_y - sy + 25, 5);
        ASSERT_TRUE(v.has_value());
        const Shot& shot = *g.shots.first();
        EXPECT_EQ(shot.kind, ShotKind::EBall);
        EXPECT_EQ(shot.damage, 8);
        EXPECT_DOUBLE_EQ(shot.x, 500);
        EXPECT_DOUBLE_EQ(shot.y, 403);
        EXPECT_DOUBLE_EQ(shot.vx, v->first);
        EXPECT_DOUBLE_EQ(shot.vy, v->second);
        EXPECT_EQ(shot.lifetime, 0);
        EXPECT_EQ(drone.cooldown, 50);
    }
}

TEST_F(DiscsDronesTest, AFreshDroneNextToThePlayerFiresFirstInItsFiftySecondFrame) {
    place_player(500, 400);
    spawn_entity(game(), EntityKind::Drohne, 500, 400);
    // The result is indexed by frame number, so entry 0 is not looked at.
    const auto created = shots_per_frame(52);
    for (int f = 1; f <= 51; ++f) ASSERT_EQ(created[f], 0) << "frame " << f;
    EXPECT_EQ(created[52], 1);
}

TEST_F(DiscsDronesTest, AnAggressiveDroneFiresEvery51FramesAndStaysAggressiveWhenThePlayerLeaves) {
    place_player(500, 400);
    Entity& drone = ready(EntityKind::Drohne, 500, 400);
    drone.aggressive = 1;
    std::vector<int> firing_frames;
    for (int f = 1; f <= 160; ++f) {
        // The first shot is fired beside the player; the others show that an aggressive drone
        // keeps firing at any distance.
        if (f == 2) place_player(1023, 767);  // far away: no calming down
        const auto before = game().shots.count();
        update_entities(game());
        if (game().shots.count() > before) firing_frames.push_back(f);
    }
    // Firing sets the countdown to 50, which reaches 0 in frame 51, so the next shot comes in
    // frame 52. The one after 154 would come in frame 205, beyond this run.
    EXPECT_EQ(firing_frames, (std::vector<int>{1, 52, 103, 154}));
    EXPECT_EQ(drone.aggressive, 1);
}

TEST_F(DiscsDronesTest, ACalmDroneFarFromThePlayerNeverFires) {
    place_player(0, 0);
    Entity& drone = ready(EntityKind::Drohne, 900, 700);
    // Fixed by hand so that no random target leads the drone towards the player. It is about 98
    // pixels away, and 20 frames of 3 pixels cover only 60, so no new target is drawn.
    drone.target_x = 990;
    drone.target_y = 740;
    for (int f = 1; f <= 20; ++f) update_entities(game());
    EXPECT_EQ(drone.aggressive, 0);
    EXPECT_EQ(game().shots.count(), 0u);
}

TEST_F(DiscsDronesTest, AnAimPointOnTheDronesCentreFiresNoShotAndCountsTheVolley) {
    place_player(500, 400);
    Entity& drone = ready(EntityKind::Drohne, 500, 400);
    // Set by hand, so the drone tries to fire in the first update. The player stands on its
    // centre, within 150 pixels, so no scatter moves the aim point away.
    drone.aggressive = 1;
    drone.target_x = 501;  // within 3 pixels: the drone rests this frame
    drone.target_y = 401;
    update_entities(game());
    EXPECT_DOUBLE_EQ(drone.x, 500);
    EXPECT_DOUBLE_EQ(drone.y, 400);
    EXPECT_EQ(game().shots.count(), 0u);
    // The countdown restarts although no shot was created, so the drone does not try again in each
    // following frame.
    EXPECT_EQ(drone.cooldown, 50);
}

TEST_F(DiscsDronesTest, ADroneWithinThreePixelsOfItsTargetPicksANewOneAndRests) {
    place_player(0, 0);
    Entity& drone = ready(EntityKind::Drohne, 500, 400);
    drone.target_x = 503;  // exactly 3: arrived
    drone.target_y = 400;
    platform::Random copy = game().rng;
    // The margin is 25 on each side: 1024 - 50 = 974 and 768 - 50 = 718. x is drawn before y.
    const int tx = 25 + copy.random_int(974);
    const int ty = 25 + copy.random_int(718);
    // The arrival frame only chooses the new target; the drone starts towards it in the next
    // update.
    update_entities(game());
    EXPECT_EQ(drone.target_x, tx);
    EXPECT_EQ(drone.target_y, ty);
    EXPECT_DOUBLE_EQ(drone.x, 500);
    EXPECT_DOUBLE_EQ(drone.y, 400);
    update_entities(game());  // and moves about 3 pixels the frame after
    const double moved = std::hypot(drone.x - 500, drone.y - 400);
    EXPECT_NEAR(moved, 3.0, 0.02);
}

TEST_F(DiscsDronesTest, ADestroyedDroneWandersSilentlyUntilItsFlashIsOver) {
    place_player(500, 400);
    Entity& drone = ready(EntityKind::Drohne, 500, 400);
    // Aggressive and right beside the player, the drone would fire in the first update if the hit
    // did not silence it.
    drone.aggressive = 1;
    // Level with the drone and 300 pixels away, so the path is straight along x and is not
    // finished during the flash: 500 + 12 * 3 = 536.
    drone.target_x = 800;
    drone.target_y = 400;
    drone.hits = 3;
    drone.hit = 1;
    for (int f = 1; f <= 12; ++f) update_entities(game());
    EXPECT_DOUBLE_EQ(drone.x, 536);  // still wandering, 3 pixels per frame
    EXPECT_EQ(game().shots.count(), 0u);
    // The 13th frame takes the flash from 15 to 0, which removes the drone and pays its score.
    update_entities(game());
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().shots.count(), 0u);
    EXPECT_EQ(game().score, 12);
}

}  // namespace
}  // namespace ombrast

// MG bots, shooters, doubles and hunters: turning, fire timing, muzzles, removal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "enemies/entity_update.hpp"
#include "levels/waves.hpp"
#include "platform/files/image.hpp"
#include "state/angles.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

class TurretsHuntersTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    void place_player(int x, int y) { testing::place_player(game(), x, y); }

    // The player at the given distance and compass direction from (x, y).
    void place_player_at(double x, double y, int direction, double distance) {
        place_player(nearest(x + distance * sin_deg(direction)), nearest(y - distance * cos_deg(direction)));
    }

    // An entity that has finished its fade-in.
    Entity& spawn_ready(EntityKind kind, double x, double y, int angle) {
        return testing::spawn_ready(game(), kind, x, y, angle);
    }

    // Runs frames and records, per frame (1-based), how many shots were created.
    std::vector<int> shots_per_frame(int frames) { return testing::shots_per_frame(game(), frames); }

    std::vector<Shot*> all_shots() {
        std::vector<Shot*> out;
        for (Shot& s : game().shots) out.push_back(&s);
        return out;
    }

    testing::HeadlessGame game_;
};

TEST_F(TurretsHuntersTest, MgBotFiresItsFirstLaserInItsEightyFifthFrameFromTheRightMuzzle) {
    Entity& bot = spawn_entity(game(), EntityKind::MGBot, 500, 400);
    place_player(500, 100);  // straight ahead: no turn
    const auto created = shots_per_frame(85);
    for (int f = 1; f <= 84; ++f) ASSERT_EQ(created[f], 0) << "frame " << f;
    ASSERT_EQ(created[85], 1);
    EXPECT_EQ(bot.active, 1);
    const Shot& laser = *game().shots.first();
    EXPECT_EQ(laser.kind, ShotKind::LaserY);
    EXPECT_NEAR(laser.x, 520.0, 1e-9);  // 20 ahead, 20 to the right
    EXPECT_NEAR(laser.y, 380.0, 1e-9);
    EXPECT_NEAR(laser.vx, 0.0, 1e-9);
    EXPECT_NEAR(laser.vy, -8.0, 1e-9);
    EXPECT_EQ(laser.angle, 0);
    EXPECT_EQ(laser.damage, 3);
    EXPECT_EQ(laser.lifetime, 0);
    EXPECT_EQ(bot.counter, 1);
    EXPECT_EQ(bot.cooldown, 10);
}

TEST_F(TurretsHuntersTest, MgBotBurstIsElevenLasersAlternatingMuzzlesThenAPauseOf121Frames) {
    spawn_ready(EntityKind::MGBot, 500, 400, 0);
    place_player(500, 100);
    const auto created = shots_per_frame(1 + 110 + 121 + 11);
    std::vector<int> fire_frames;
    for (int f = 1; f < static_cast<int>(created.size()); ++f) {
        ASSERT_LE(created[f], 1);
        if (created[f] == 1) fire_frames.push_back(f);
    }
    const std::vector<int> expected = {1, 12, 23, 34, 45, 56, 67, 78, 89, 100, 111, 232, 243};
    EXPECT_EQ(fire_frames, expected);
    // Right, left, right, ... : 6 from the right muzzle and 5 from the left in a burst,
    // and the next burst starts on the right again.
    const auto shots = all_shots();
    ASSERT_EQ(shots.size(), expected.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const int burst_index = i < 11 ? static_cast<int>(i) : static_cast<int>(i) - 11;
        const double expected_x = burst_index % 2 == 0 ? 520.0 : 480.0;
        EXPECT_NEAR(shots[i]->x, expected_x, 1e-9) << "laser " << i;
    }
}

TEST_F(TurretsHuntersTest, MgBotCountdownWaitsForTheEndOfTheFadeIn) {
    Entity& bot = spawn_entity(game(), EntityKind::MGBot, 500, 400);
    bot.cooldown = 5;
    place_player(500, 100);
    const auto created = shots_per_frame(91);
    for (int f = 1; f <= 89; ++f) ASSERT_EQ(created[f], 0) << "frame " << f;
    EXPECT_EQ(created[90], 1);
}

TEST_F(TurretsHuntersTest, ClampedTurnOfTurretsByBearingOffset) {
    struct Case {
        EntityKind kind;
        int start_angle;
        int player_direction;  // compass direction of the player from the turret
        int expected_angle;
    };
    const Case cases[] = {
        {EntityKind::MGBot, 0, 3, 3},       {EntityKind::MGBot, 0, 2, 2},
        {EntityKind::MGBot, 0, 4, 3},       {EntityKind::MGBot, 0, 356, -3},
        {EntityKind::MGBot, 0, 359, -1},    {EntityKind::MGBot, 0, 0, 0},
        {EntityKind::MGBot, 0, 180, 3},     // exactly behind: +180 stays, clockwise
        {EntityKind::MGBot, 360, 180, 357}, // -180 stays, anticlockwise
        {EntityKind::MGBot, 720, 90, 723},  // angles are never wrapped
        {EntityKind::Double, 0, 3, 3},      {EntityKind::Double, 0, 2, 2},
        {EntityKind::Double, 0, 180, 3},    {EntityKind::Double, 360, 180, 357},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& e = spawn_ready(c.kind, 500, 400, c.start_angle);
        e.cooldown = 1000;  // keeps the shot lists out of the way
        if (c.player_direction == 180) {
            place_player(500, 600);  // exactly below, no rounding of the position
        } else {
            place_player_at(500, 400, c.player_direction, 200);
        }
        update_entities(game());
        EXPECT_EQ(e.angle, c.expected_angle) << "kind " << static_cast<int>(c.kind) << " from " << c.start_angle
                                             << " towards " << c.player_direction;
    }
}

TEST_F(TurretsHuntersTest, ShooterSpinsByItsTurnAndFiresAlongItsNewHeading) {
    struct Case {
        double turn;
        int expected_angle;
    };
    const Case cases[] = {{3.0, 103}, {-3.0, 97}};
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        Entity& e = spawn_ready(EntityKind::Shooter, 400, 300, 100);
        e.turn = c.turn;
        update_entities(game());
        EXPECT_EQ(e.angle, c.expected_angle);
        ASSERT_EQ(game().shots.count(), 1u);
        const Shot& s = *game().shots.first();
        EXPECT_EQ(s.kind, ShotKind::EBall);
        EXPECT_DOUBLE_EQ(s.x, 400 + 10 * sin_deg(c.expected_angle));
        EXPECT_DOUBLE_EQ(s.y, 300 - 10 * cos_deg(c.expected_angle));
        EXPECT_DOUBLE_EQ(s.vx, 5 * sin_deg(c.expected_angle));
        EXPECT_DOUBLE_EQ(s.vy, -5 * cos_deg(c.expected_angle));
        EXPECT_EQ(s.damage, 6);
        EXPECT_EQ(s.lifetime, 120);
        // Ten more frames: the spin goes on in the same sense.
        for (int i = 0; i < 10; ++i) update_entities(game());
        EXPECT_EQ(e.angle, c.expected_angle + nearest(10 * c.turn));
    }
}

TEST_F(TurretsHuntersTest, ShooterFiresEveryElevenToThirtyOneFramesAsDrawn) {
    spawn_ready(EntityKind::Shooter, 400, 300, 0).turn = 3.0;
    platform::Random predictor = game().rng;  // the shooter is the only one drawing
    const auto created = shots_per_frame(3000);
    std::vector<int> fire_frames;
    for (int f = 1; f < static_cast<int>(created.size()); ++f) {
        if (created[f] == 1) fire_frames.push_back(f);
    }
    ASSERT_GT(fire_frames.size(), 90u);
    EXPECT_EQ(fire_frames[0], 1);
    int shortest = 1000, longest = 0;
    for (std::size_t i = 1; i < fire_frames.size(); ++i) {
        const int expected_gap = 10 + predictor.random_int(20) + 1;
        const int gap = fire_frames[i] - fire_frames[i - 1];
        ASSERT_EQ(gap, expected_gap) << "shot " << i;
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    EXPECT_EQ(shortest, 11);
    EXPECT_EQ(longest, 31);
}

TEST_F(TurretsHuntersTest, DoubleLaunchesTwoMissilesFromItsFlanksThirtyPixelsOut) {
    struct Case {
        int angle;
        int player_x, player_y;  // straight ahead, so the double does not turn
        double first_x, first_y, first_vx, first_vy;
    };
    const Case cases[] = {
        {0, 400, 100, 430, 300, 10, 0},    // facing up: right flank first
        {90, 700, 300, 400, 330, 0, 10},   // facing right: the lower flank first
        {180, 400, 600, 370, 300, -10, 0}, // facing down
    };
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        Entity& d = spawn_ready(EntityKind::Double, 400, 300, c.angle);
        place_player(c.player_x, c.player_y);
        update_entities(game());
        ASSERT_EQ(d.angle, c.angle);
        const auto shots = all_shots();
        ASSERT_EQ(shots.size(), 2u) << c.angle;
        const Shot& first = *shots[0];
        const Shot& second = *shots[1];
        EXPECT_NEAR(first.x, c.first_x, 1e-9) << c.angle;
        EXPECT_NEAR(first.y, c.first_y, 1e-9) << c.angle;
        EXPECT_NEAR(first.vx, c.first_vx, 1e-9) << c.angle;
        EXPECT_NEAR(first.vy, c.first_vy, 1e-9) << c.angle;
        // The second mirrors the first through the double's centre.
        EXPECT_NEAR(second.x, 800 - c.first_x, 1e-9) << c.angle;
        EXPECT_NEAR(second.y, 600 - c.first_y, 1e-9) << c.angle;
        EXPECT_NEAR(second.vx, -c.first_vx, 1e-9) << c.angle;
        EXPECT_NEAR(second.vy, -c.first_vy, 1e-9) << c.angle;
        for (const Shot* s : shots) {
            EXPECT_EQ(s->kind, ShotKind::YFollow);
            EXPECT_EQ(s->lifetime, 180);
            EXPECT_EQ(s->damage, 8);
        }
        EXPECT_EQ(d.cooldown, 180);
    }
}

TEST_F(TurretsHuntersTest, DoubleLaunchesAPairEvery181FramesAfterItsStartCooldown) {
    Entity& d = spawn_entity(game(), EntityKind::Double, 400, 300);
    d.cooldown = 7;
    place_player(400, 100);
    const auto created = shots_per_frame(85 + 7 + 181);
    std::vector<int> fire_frames;
    for (int f = 1; f < static_cast<int>(created.size()); ++f) {
        if (created[f] != 0) {
            EXPECT_EQ(created[f], 2);
            fire_frames.push_back(f);
        }
    }
    const std::vector<int> expected = {92, 273};
    EXPECT_EQ(fire_frames, expected);
}

TEST_F(TurretsHuntersTest, HunterSteersByDistanceAndConeAndFiresOnlyInTheNarrowCone) {
    struct Case {
        int player_direction;  // relative to the hunter's heading 0
        double player_distance;
        int expected_angle;  // after one frame
        bool fires;
    };
    const Case cases[] = {
        {90, 300, 0, false},   // exactly 300 counts as near: beside him, no turn
        {90, 301, 2, false},   // far: always turns back
        {30, 200, 2, false},   // turns, but the fire cone is narrower
        {24, 200, 2, true},
        {25, 200, 2, false},
        {-24, 200, -2, true},
        {44, 200, 2, false},   // still inside the follow cone
        {45, 200, 0, false},   // outside it: flies straight on
        {-45, 200, 0, false},
        {1, 200, 1, true},     // small offsets are taken whole
        {0, 200, 0, true},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        Entity& h = spawn_ready(EntityKind::Hunter, 500, 400, 0);
        if (c.player_direction == 90) {
            place_player(500 + static_cast<int>(c.player_distance), 400);  // exact distance
        } else {
            place_player_at(500, 400, c.player_direction, c.player_distance);
        }
        update_entities(game());
        EXPECT_EQ(h.angle, c.expected_angle) << c.player_direction << " at " << c.player_distance;
        EXPECT_EQ(game().shots.count(), c.fires ? 1u : 0u) << c.player_direction << " at " << c.player_distance;
        // It flies 5 pixels along its new heading.
        EXPECT_NEAR(h.x, 500 + 5 * sin_deg(c.expected_angle), 1e-9);
        EXPECT_NEAR(h.y, 400 - 5 * cos_deg(c.expected_angle), 1e-9);
        EXPECT_EQ(h.turn, 2.0);
        if (c.fires) {
            const Shot& s = *game().shots.first();
            EXPECT_EQ(s.kind, ShotKind::LaserY);
            EXPECT_EQ(s.angle, c.expected_angle);
            EXPECT_EQ(s.damage, 5);
            EXPECT_NEAR(s.x, 500 + 10 * sin_deg(c.expected_angle), 1e-9);  // from before the flight
            EXPECT_NEAR(s.y, 400 - 10 * cos_deg(c.expected_angle), 1e-9);
            EXPECT_NEAR(s.vx, 8 * sin_deg(c.expected_angle), 1e-9);
            EXPECT_NEAR(s.vy, -8 * cos_deg(c.expected_angle), 1e-9);
            EXPECT_EQ(h.cooldown, 20);
        }
    }
}

TEST_F(TurretsHuntersTest, HunterFliesDuringItsFadeInButFiresOnlyAfterItAndThenEveryTwentyOneFrames) {
    Entity& h = spawn_entity(game(), EntityKind::Hunter, 500, 5000);
    h.angle = 0;
    place_player(500, 100'000);  // straight behind, far away: he turns steadily
    for (int i = 0; i < 10; ++i) update_entities(game());
    EXPECT_EQ(h.angle, 20);
    EXPECT_EQ(game().shots.count(), 0u);
    EXPECT_LT(h.y, 5000.0);
    // Now straight ahead for good: fires only once faded in.
    game().entities.clear();
    Entity& g = spawn_entity(game(), EntityKind::Hunter, 500, 100'000);
    place_player(500, -100'000);
    const auto created = shots_per_frame(85 + 42);
    std::vector<int> fire_frames;
    for (int f = 1; f < static_cast<int>(created.size()); ++f) {
        if (created[f] != 0) fire_frames.push_back(f);
    }
    const std::vector<int> expected = {85, 106, 127};
    EXPECT_EQ(fire_frames, expected);
    EXPECT_EQ(g.angle, 0);
}

TEST_F(TurretsHuntersTest, DestroyedTurretsAndHuntersAreRemovedWithTheirScore) {
    struct Case {
        EntityKind kind;
        int hit_limit;
        int removal_frame;  // frames after the fatal hit is seen
        int score;
    };
    const Case cases[] = {
        {EntityKind::MGBot, 5, 13, 26},  // after its flash
        {EntityKind::Shooter, 6, 1, 15},
        {EntityKind::Double, 4, 1, 25},
        {EntityKind::Hunter, 3, 1, 16},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        game().score = 1000;
        Entity& e = spawn_ready(c.kind, 500, 400, 0);
        e.cooldown = 500;
        e.hits = c.hit_limit;
        e.hit = 1;
        place_player(500, 100);
        int frames = 0;
        while (!game().entities.empty() && frames < 50) {
            update_entities(game());
            ++frames;
            if (!game().entities.empty()) {
                EXPECT_EQ(game().score, 1000);
            }
        }
        EXPECT_EQ(frames, c.removal_frame) << static_cast<int>(c.kind);
        EXPECT_EQ(game().score, 1000 + c.score) << static_cast<int>(c.kind);
    }
}

TEST_F(TurretsHuntersTest, DestroyedMgBotKeepsItsBurstGoingButNoLongerTurns) {
    Entity& bot = spawn_ready(EntityKind::MGBot, 500, 400, 0);
    bot.hits = 5;
    bot.hit = 1;
    place_player(700, 400);  // 90 degrees off: a living bot would turn
    const auto created = shots_per_frame(12);
    EXPECT_EQ(bot.angle, 0);
    EXPECT_EQ(created[1], 1);
    EXPECT_EQ(created[12], 1);  // second laser of the burst, 11 frames later
    update_entities(game());     // the 13th frame removes it
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 26);
}

using testing::load_marked_quad;

TEST_F(TurretsHuntersTest, EachBotIsDrawnTurnedToItsOwnAngleAtTheNearestPixel) {
    const auto dir = testing::make_temp_dir("turrets-draw");
    constexpr platform::Color red = 0x0000ff, white = 0xffffff;
    load_marked_quad(game(), dir, 17, 50, red);    // body
    load_marked_quad(game(), dir, 18, 50, white);  // flash
    // Two bots share the quads; the player sits on both their lines of sight.
    Entity& a = spawn_ready(EntityKind::MGBot, 201.5, 401.5, 0);
    Entity& b = spawn_ready(EntityKind::MGBot, 100, 100, 90);
    a.cooldown = b.cooldown = 1000;
    b.hit = 1;
    place_player(201, 100);
    game().screen.clear(0);
    update_entities(game());
    ASSERT_EQ(a.angle, 0);
    ASSERT_EQ(b.angle, 90);
    // a: unturned, at nearest(176.5) = 176 and nearest(376.5) = 376 (ties to even).
    EXPECT_EQ(game().screen.pixel(177, 377), red);
    EXPECT_EQ(game().screen.pixel(178, 378), red);
    EXPECT_EQ(game().screen.pixel(179, 379), 0u);
    EXPECT_EQ(game().screen.pixel(176, 376), 0u);
    // b: turned a quarter clockwise, the mark moves to the top-right corner, and
    // its white flash is turned with it.
    EXPECT_EQ(game().screen.pixel(122, 76), white);
    EXPECT_EQ(game().screen.pixel(123, 77), white);
    EXPECT_EQ(game().screen.pixel(76, 76), 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

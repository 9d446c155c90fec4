// Snakes: the shielded head, segment removal during the walk, the chain's
// snap band, the fan of fifteen balls and the head's speed.
#include <gtest/gtest.h>

#include <array>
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

using testing::load_marked_quad;

struct Snake {
    Entity* head;
    std::array<Entity*, 5> segments;
};

class SnakesTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    void place_player(int x, int y) { testing::place_player(game(), x, y); }

    Entity& spawn_ready(EntityKind kind, double x, double y, int angle) {
        return testing::spawn_ready(game(), kind, x, y, angle);
    }

    // Head at (x, y) facing up, segments below it on links of 50 pixels;
    // head first in the list, the segments behind it in chain order.
    Snake spawn_snake(double x, double y) {
        Snake s{};
        s.head = &spawn_ready(EntityKind::SnakeH, x, y, 0);
        s.head->speed = 2.0;
        s.head->turn = 2.0;
        s.head->cooldown = 100'000;  // no fans unless a test wants them
        for (int i = 0; i < 5; ++i) {
            s.segments[i] = &spawn_ready(EntityKind::SnakeB, x, y + 50.0 * (i + 1), 0);
            s.head->segments[i] = s.segments[i];
        }
        return s;
    }

    testing::HeadlessGame game_;
};

TEST_F(SnakesTest, HeadIsShieldedWhileAnySegmentLives) {
    Snake s = spawn_snake(500, 200);
    place_player(500, 100);  // ahead and near: the head stands still
    update_entities(game());
    EXPECT_EQ(s.head->shielded, 1);
    for (Entity* seg : s.segments) seg->hits = 2;
    update_entities(game());  // the head runs before its segments remove themselves
    EXPECT_EQ(s.head->shielded, 1);
    EXPECT_EQ(game().entities.count(), 1u);
    EXPECT_EQ(game().score, 5 * 3);
    for (const Entity* slot : s.head->segments) EXPECT_EQ(slot, nullptr);
    update_entities(game());
    EXPECT_EQ(s.head->shielded, 0);
    // Unshielded, its own hit limit applies: removed at once with 12 points.
    s.head->hits = 3;
    update_entities(game());
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 5 * 3 + 12);
}

TEST_F(SnakesTest, RemovedSegmentEmptiesEveryReferenceAndTheWalkGoesOn) {
    Snake s = spawn_snake(500, 200);
    // A second head that also refers to the first segment, after it in the list.
    Entity& other = spawn_ready(EntityKind::SnakeH, 100, 100, 0);
    other.cooldown = 100'000;
    other.segments[2] = s.segments[0];
    place_player(500, 100);
    s.segments[0]->hits = 2;
    for (int i = 1; i < 5; ++i) s.segments[i]->radius = 0;
    other.radius = 0;
    update_entities(game());
    EXPECT_EQ(s.head->segments[0], nullptr);
    EXPECT_EQ(other.segments[2], nullptr);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(s.head->segments[i], s.segments[i]);
    EXPECT_EQ(game().entities.count(), 6u);
    EXPECT_EQ(game().score, 3);
    // Everything after the removed segment was still updated in that frame.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(s.segments[i]->radius, 25) << i;
    EXPECT_EQ(other.radius, 25);
    EXPECT_EQ(game().entities.index_of(s.segments[1]), 1);
}

TEST_F(SnakesTest, SegmentSnapsInsideTheBandAndCatchesUpBeyondIt) {
    struct Case {
        double distance;  // from the head's centre, to the right
        double expected_x;
    };
    const Case cases[] = {
        {49, 549},                      // slack link: stays
        {50, 550},                      // exactly one link: stays
        {50.4, 550.4},                  // rounds to 50: stays
        {51, 550},                      // snapped onto the link
        {54, 550},
        {54.4, 500 + 54.4 / (54 / 50.0)},  // the snap uses the rounded distance
        {55, 550},                      // outside the band: 5 pixels closer
        {60, 555},
        {100, 595},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& head = spawn_ready(EntityKind::SnakeH, 500, 400, 0);
        head.cooldown = 100'000;
        head.speed = head.turn = 2.0;
        Entity& seg = spawn_ready(EntityKind::SnakeB, 500 + c.distance, 400, 0);
        head.segments[0] = &seg;
        place_player(500, 300);  // ahead, within braking distance: the head stays put
        update_entities(game());
        ASSERT_EQ(head.x, 500);
        ASSERT_EQ(head.y, 400);
        EXPECT_NEAR(seg.x, c.expected_x, 1e-9) << c.distance;
        EXPECT_NEAR(seg.y, 400, 1e-9) << c.distance;
        EXPECT_EQ(seg.angle, 270) << c.distance;  // faces the link before it
    }
}

TEST_F(SnakesTest, AGapLeftByASegmentClosesAtFivePixelsPerFrame) {
    Snake s = spawn_snake(500, 200);
    place_player(500, 100);
    s.segments[0]->hits = 2;
    update_entities(game());
    ASSERT_EQ(s.head->segments[0], nullptr);
    // Segment 2 now hangs on the head directly, 100 pixels away.
    std::vector<double> ys;
    for (int f = 0; f < 12; ++f) {
        update_entities(game());
        ys.push_back(s.segments[1]->y);
    }
    const std::vector<double> expected = {295, 290, 285, 280, 275, 270, 265, 260, 255, 250, 250, 250};
    ASSERT_EQ(ys.size(), expected.size());
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], expected[i], 1e-9) << "frame " << i + 2;
    // The next segment follows its own link, which has moved up too.
    EXPECT_NEAR(s.segments[2]->y, 300, 1e-9);
    EXPECT_EQ(s.segments[2]->angle, 360);  // straight up to the link before it
}

TEST_F(SnakesTest, FanIsFifteenBallsFromOneMuzzlePointThenEightyFramesPause) {
    Snake s = spawn_snake(500, 400);
    s.head->cooldown = 0;
    place_player(500, 300);  // straight ahead, 100 away
    platform::Random predictor = game().rng;
    update_entities(game());
    ASSERT_EQ(game().shots.count(), 15u);
    EXPECT_EQ(s.head->cooldown, 80);
    for (const Shot& shot : game().shots) {
        const int spread = predictor.random_int(20);
        const int tenths = predictor.random_int(40);
        const int a = spread - 10;
        const double speed = tenths / 10.0 + 4.0;
        EXPECT_EQ(shot.kind, ShotKind::EBall);
        EXPECT_NEAR(shot.x, 500, 1e-9);  // 25 ahead of the head
        EXPECT_NEAR(shot.y, 375, 1e-9);
        EXPECT_DOUBLE_EQ(shot.vx, speed * sin_deg(a));
        EXPECT_DOUBLE_EQ(shot.vy, -speed * cos_deg(a));
        EXPECT_EQ(shot.damage, 1);
        EXPECT_EQ(shot.lifetime, 0);
    }
    int next_fan = 0;
    for (int f = 2; f <= 100 && next_fan == 0; ++f) {
        const auto before = game().shots.count();
        update_entities(game());
        if (game().shots.count() != before) next_fan = f;
    }
    EXPECT_EQ(next_fan, 82);
}

TEST_F(SnakesTest, FanWaitsUntilThePlayerIsInsideTheThirtyDegreeCone) {
    struct Case {
        int offset;      // player's direction off the head's nose
        int fire_frame;  // the head turns 2 degrees per frame towards him
    };
    const Case cases[] = {{29, 1}, {30, 2}, {-30, 2}, {31, 2}, {34, 4}, {0, 1}};
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        Entity& head = spawn_ready(EntityKind::SnakeH, 500, 400, 0);
        head.speed = head.turn = 2.0;
        const double d = 150;  // within braking distance: the head does not move
        place_player(nearest(500 + d * sin_deg(c.offset)), nearest(400 - d * cos_deg(c.offset)));
        int fired = 0;
        for (int f = 1; f <= 10 && fired == 0; ++f) {
            update_entities(game());
            if (!game().shots.empty()) fired = f;
            if (fired == 0) {
                ASSERT_EQ(head.cooldown, 0);
            }
        }
        EXPECT_EQ(fired, c.fire_frame) << c.offset;
        EXPECT_EQ(game().shots.count(), 15u);
        // The muzzle lies ahead along the heading after this frame's turn.
        for (const Shot& shot : game().shots) {
            EXPECT_NEAR(shot.x, 500 + 25 * sin_deg(head.angle), 1e-9) << c.offset;
            EXPECT_NEAR(shot.y, 400 - 25 * cos_deg(head.angle), 1e-9) << c.offset;
        }
    }
}

TEST_F(SnakesTest, HeadSpeedsUpWhenFarAndBrakesWithinOneHundredEightyPixels) {
    struct Case {
        int player_distance;  // straight ahead
        double start_speed;
        double expected_speed;
    };
    const Case cases[] = {
        {181, 1.0, 1.1}, {180, 1.0, 0.9}, {181, 2.45, 2.5}, {180, 0.05, 0.0}, {400, 0.0, 0.1},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& head = spawn_ready(EntityKind::SnakeH, 500, 600, 0);
        head.speed = 2.5;
        head.turn = 2.0;
        head.cooldown = 100'000;
        head.cur_speed = c.start_speed;
        place_player(500, 600 - c.player_distance);
        update_entities(game());
        EXPECT_NEAR(head.cur_speed, c.expected_speed, 1e-12) << c.player_distance << " " << c.start_speed;
        EXPECT_LE(head.cur_speed, head.speed);
        EXPECT_NEAR(head.y, 600 - head.cur_speed, 1e-12);
    }
}

TEST_F(SnakesTest, HeadTurnsAtItsRateTowardsThePlayer) {
    struct Case {
        double turn;
        int player_direction;
        int expected_angle;
    };
    const Case cases[] = {{2.0, 90, 2}, {3.6, 90, 4}, {3.6, 3, 3}, {3.6, 4, 4}, {2.0, 270, -2}, {2.4, 1, 1}};
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& head = spawn_ready(EntityKind::SnakeH, 500, 400, 0);
        head.speed = 2.0;
        head.turn = c.turn;
        head.cooldown = 100'000;
        place_player(nearest(500 + 150 * sin_deg(c.player_direction)), nearest(400 - 150 * cos_deg(c.player_direction)));
        update_entities(game());
        EXPECT_EQ(head.angle, c.expected_angle) << c.turn << " towards " << c.player_direction;
    }
}

TEST_F(SnakesTest, SnakeBodiesAreTurnedButTheirFlashIsDrawnUnturned) {
    const auto dir = testing::make_temp_dir("snakes-draw");
    constexpr platform::Color red = 0x0000ff, white = 0xffffff;
    load_marked_quad(game(), dir, 20, 50, red);    // segment body
    load_marked_quad(game(), dir, 21, 50, white);  // flash, shared by heads and segments
    game().screen.quad_rotate(21, 90, false);      // whatever turned it before
    Entity& seg = spawn_ready(EntityKind::SnakeB, 300, 300, 90);
    seg.hit = 1;
    game().screen.clear(0);
    update_entities(game());
    // Body turned a quarter: its mark at the top-right of (275, 275).
    EXPECT_EQ(game().screen.pixel(322, 276), red);
    // Flash unturned: its mark at the top-left.
    EXPECT_EQ(game().screen.pixel(276, 276), white);
    EXPECT_EQ(game().screen.pixel(277, 277), white);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

// The entity walk and the steps every behaviour shares: fade-in, hit flash,
// removal and score, turning, aiming and random points.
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

// Most tests here call the shared steps directly on an Entity that is in no list; the walk and
// removal tests use entities spawned into the game.
class EntitiesTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    void place_player(int x, int y) { testing::place_player(game(), x, y); }

    testing::HeadlessGame game_;
};

// --- fade-in --------------------------------------------------------------

TEST_F(EntitiesTest, FadeInWithStepThreeMakesTheEntityActiveInItsEightyFifthFrame) {
    Entity e;
    int became_active_in = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        // Returns true only in the step that reaches 255, so a caller can act once on the end of
        // the fade-in.
        const bool now = fade_in(e, 3);
        if (now) {
            ASSERT_EQ(became_active_in, 0) << "reported twice";
            became_active_in = frame;
        }
        // 84 * 3 = 252, one step short of full alpha.
        if (frame == 84) {
            EXPECT_EQ(e.active, 0);
            EXPECT_EQ(e.alpha, 252);
        }
    }
    EXPECT_EQ(became_active_in, 85);
    EXPECT_EQ(e.alpha, 255);
    EXPECT_EQ(e.active, 1);
}

TEST_F(EntitiesTest, FadeInNeverResetsActiveAndLeavesAFullAlphaAlone) {
    Entity e;
    e.alpha = 255;
    // The entity is already at 255, so no step is taken and active is left as it was. An entity
    // given full alpha by hand therefore needs active set separately.
    EXPECT_FALSE(fade_in(e, 3));
    EXPECT_EQ(e.active, 0);  // only the step that reaches 255 sets it
    e.active = 1;
    EXPECT_FALSE(fade_in(e, 3));
    EXPECT_EQ(e.active, 1);
}

// --- hit reaction and flash ------------------------------------------------

TEST_F(EntitiesTest, AHitShowsTheFlashInThirteenFramesFalling20PerFrame) {
    Entity e;
    e.hit = 1;
    std::vector<int> shown;
    for (int frame = 1; frame <= 20; ++frame) {
        // The strength shown is the one before the decrement: 255 in the frame of a new hit,
        // otherwise the stored flash. It has to be read before the call, which clears hit and
        // lowers the flash.
        const int before = e.hit != 0 ? 255 : e.flash;
        hit_reaction(game(), e, 13, 0, 0);
        if (before != 0) shown.push_back(before);
        EXPECT_EQ(e.hit, 0);
    }
    ASSERT_EQ(shown.size(), 13u);
    // Entry 0 is 255 and entry 12 is 255 - 240 = 15, the last one that still shows.
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], 255 - 20 * static_cast<int>(i));
    EXPECT_EQ(e.flash, 0);  // 15 - 20 stops at 0, not -5
}

TEST_F(EntitiesTest, ASecondHitRestartsTheFlashAtFullStrength) {
    Entity e;
    e.hit = 1;
    for (int i = 0; i < 5; ++i) hit_reaction(game(), e, 13, 0, 0);
    // Five calls take off 5 * 20 = 100.
    EXPECT_EQ(e.flash, 155);
    e.hit = 1;
    hit_reaction(game(), e, 13, 0, 0);
    // The hit sets the flash back to 255 and the same call already takes 20 off.
    EXPECT_EQ(e.flash, 235);
}

// "weniger Blitzen": the white flash is drawn at a third of its strength; the
// flash itself (its timing, the entity's record) runs as ever.
TEST_F(EntitiesTest, ReducedFlashingDrawsTheFlashAtAThird) {
    const auto dir = testing::make_temp_dir("flash");
    // White pixels in slot 13, the slot hit_reaction is told to draw, so the brightness read back
    // shows the strength of the flash.
    testing::load_marked_quad(game(), dir, 13, 8, 0xffffff, true);
    const auto flash_shown = [&](bool reduce) {
        game().settings.reduce_flashing = reduce;
        Entity e;
        e.hit = 1;
        game().screen.clear(0);
        // hit_reaction is called here without the entity walk, so the test opens and closes the
        // quad drawing itself.
        game().screen.quad_begin();
        hit_reaction(game(), e, 13, 0, 0);
        game().screen.quad_end();
        // The stored flash must be the same in both modes. Were it reduced too, the flash would
        // end sooner and entities would be removed earlier.
        EXPECT_EQ(e.flash, 235);
        // The flash is white, so one colour channel is enough to measure it.
        return static_cast<int>(game().screen.pixel(3, 3) & 0xff);
    };
    const int plain = flash_shown(false);
    EXPECT_GT(plain, 240);
    EXPECT_NEAR(flash_shown(true), plain / 3, 3);
    std::filesystem::remove_all(dir);
}

// --- the walk, removal and score ------------------------------------------

// Three still discs; the one at `dying` was hit 13 frames ago and leaves now.
struct WalkCase {
    int dying;
};
// Shown in the test's name: which of three entities leaves during the walk.
void PrintTo(const WalkCase& c, std::ostream* os) {
    // An index outside the three names prints a question mark instead of reading past the array.
    constexpr const char* names[] = {"first", "middle", "last"};
    *os << (c.dying >= 0 && c.dying < 3 ? names[c.dying] : "?") << " leaves";
}

class WalkRemovalTest : public EntitiesTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkRemovalTest, RemovingAnyEntityDuringTheWalkStillUpdatesAllTheOthers) {
    // These pointers are used after another entity has been removed, so the list must leave the
    // remaining entities at their addresses.
    std::vector<Entity*> discs;
    for (int i = 0; i < 3; ++i) {
        Entity& d = testing::spawn_ready(game(), EntityKind::Scheibe, 200 + 200 * i, 300);
        d.vx = 1;  // moving, so an update shows
        discs.push_back(&d);
    }
    // The parameter picks the disc that leaves. Its pointer is not followed again once the update
    // has removed it.
    Entity& leaving = *discs[GetParam().dying];
    leaving.hits = 1;
    // With dying already set the disc does not explode again; the update only has to finish the
    // flash and remove it.
    leaving.dying = 1;   // its explosion is past
    leaving.flash = 15;  // last flash frame: 0 after the decrement
    update_entities(game());
    EXPECT_EQ(game().entities.count(), 2u);
    EXPECT_EQ(game().score, 1);
    for (int i = 0; i < 3; ++i) {
        if (i == GetParam().dying) continue;
        // Exactly one pixel further: a skipped disc would show 0 and one updated twice would show
        // 2.
        EXPECT_DOUBLE_EQ(discs[i]->x, 200 + 200 * i + 1.0) << "disc " << i << " skipped";
    }
    // The walk of the next frame sees the two that are left.
    update_entities(game());
    for (int i = 0; i < 3; ++i) {
        if (i == GetParam().dying) continue;
        EXPECT_DOUBLE_EQ(discs[i]->x, 200 + 200 * i + 2.0);
    }
}

// An entity at the front, in the middle or at the end has different neighbours, so each place is
// removed once while the walk is under way.
INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, WalkRemovalTest, ::testing::Values(WalkCase{0}, WalkCase{1}, WalkCase{2}));

TEST_F(EntitiesTest, RemovalPaysExactlyTheKindsScoreOnce) {
    struct Case {
        EntityKind kind;
        int score;
    };
    const Case cases[] = {
        {EntityKind::Scheibe, 1},  {EntityKind::Drohne, 12}, {EntityKind::MGBot, 26},   {EntityKind::SnakeH, 12},
        {EntityKind::SnakeB, 3},   {EntityKind::Beamer, 18}, {EntityKind::Hunter, 16},  {EntityKind::Shooter, 15},
        {EntityKind::Double, 25},  {EntityKind::Beamer2, 34}, {EntityKind::Battlebot, 3},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        game().score = 4'000'000'000LL;  // beyond 32 bits: the sum is 64-bit
        // A freshly spawned entity without a hit is enough, since remove_entity pays for the kind
        // whatever state the entity is in.
        Entity& e = spawn_entity(game(), c.kind, 100, 100);
        remove_entity(game(), e);
        EXPECT_EQ(game().score, 4'000'000'000LL + c.score) << static_cast<int>(c.kind);
        EXPECT_TRUE(game().entities.empty());
    }
}

TEST_F(EntitiesTest, ADroneRemovedAfterItsFlashLeavesThirteenFramesAfterTheLastHit) {
    Entity& drone = testing::spawn_ready(game(), EntityKind::Drohne, 500, 400);
    place_player(0, 0);  // far: calm
    // Set after spawning so that the flash begins in the first update: 12 frames leave it at 15,
    // and the 13th brings it to 0.
    drone.hits = 3;
    drone.hit = 1;
    for (int frame = 1; frame <= 12; ++frame) {
        update_entities(game());
        ASSERT_EQ(game().entities.count(), 1u) << "frame " << frame;
    }
    update_entities(game());
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 12);
}

TEST_F(EntitiesTest, AShooterAtItsHitLimitIsRemovedInTheSameUpdate) {
    Entity& shooter = testing::spawn_ready(game(), EntityKind::Shooter, 500, 400);
    // At six hits a shooter does not wait for its flash to fade as discs, drones and beamers do;
    // removal and score come in the update that sees the hit.
    shooter.hits = 6;
    shooter.hit = 1;
    update_entities(game());
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 15);
}

// --- turning -------------------------------------------------------------

TEST_F(EntitiesTest, BearingOffsetIsWrappedIntoMinus180To180) {
    struct Case {
        int angle;
        int player_x, player_y;  // entity at (500, 400)
        int expected;
    };
    const Case cases[] = {
        {0, 500, 100, 0},        // straight ahead: 360 - 0 wraps to 0
        {0, 800, 400, 90},       // to the right: clockwise
        {0, 200, 400, -90},      // to the left
        {350, 500, 100, 10},     // ahead of a heading just left of up
        {1000, 500, 100, 80},    // an unwrapped heading: 360 - 1000 = -640 -> 80
        {-725, 800, 400, 95},    // 450 + 725 = 1175 -> 95
        {90, 500, 700, 90},      // below, heading right
    };
    for (const Case& c : cases) {
        Entity e;
        e.x = 500;
        e.y = 400;
        e.angle = c.angle;
        place_player(c.player_x, c.player_y);
        // The result is the direction to the player minus the heading, brought into range by full
        // turns. A player to the left lies at 270 degrees, so heading 0 gives 270 - 360 = -90, a
        // turn anticlockwise.
        EXPECT_EQ(bearing_offset(game(), e), c.expected) << "angle " << c.angle;
    }
}

TEST_F(EntitiesTest, BearingOffsetStraightBehindIsPlus180) {
    Entity e;
    e.x = 500;
    e.y = 400;
    place_player(500, 700);  // straight below: direction 180, not wrapped further
    e.angle = 0;
    // 180 itself stays positive, so a player straight behind leads to a clockwise turn.
    EXPECT_EQ(bearing_offset(game(), e), 180);
}

TEST_F(EntitiesTest, ClampedTurnTakesTheOffsetButAtMostTheLimit) {
    struct Case {
        int b, limit, expected;
    };
    // All cases start from angle 10. An offset of 5 with limit 3 gives 13, and -9 with limit 2
    // gives 8; within the limit the whole offset is taken and the entity faces its mark exactly.
    const Case cases[] = {{2, 3, 12}, {3, 3, 13}, {5, 3, 13}, {-2, 3, 8}, {-3, 3, 7}, {-9, 2, 8}, {0, 3, 10}};
    for (const Case& c : cases) {
        Entity e;
        e.angle = 10;
        clamped_turn(e, c.b, c.limit);
        EXPECT_EQ(e.angle, c.expected) << "b " << c.b << " limit " << c.limit;
    }
}

TEST_F(EntitiesTest, RateTurnRoundsTheNewAngleWithTiesToEven) {
    struct Case {
        int angle;
        double turn;
        int b;
        int expected;
    };
    // The sum is rounded, not the rate. With 2.5 an even angle turns by 2 (0 to 2) and an odd one
    // by 3 (1 to 4), so the real step depends on the angle it starts from.
    const Case cases[] = {
        {10, 2.4, 1, 11},    // below the rounded rate: the full offset
        {10, 2.4, 2, 12},    // not below t = 2: angle + 2.4 rounded
        {10, 2.4, -5, 8},    // 7.6 -> 8
        {0, 2.5, 10, 2},     // 2.5 -> 2 (even)
        {1, 2.5, 10, 4},     // 3.5 -> 4 (even)
        {0, 2.5, -10, -2},   // -2.5 -> -2
        {5, 3.0, 0, 5},
    };
    for (const Case& c : cases) {
        Entity e;
        e.angle = c.angle;
        e.turn = c.turn;
        rate_turn(e, c.b);
        EXPECT_EQ(e.angle, c.expected) << "angle " << c.angle << " turn " << c.turn << " b " << c.b;
    }
}

// --- aiming ---------------------------------------------------------------

TEST_F(EntitiesTest, AimPointScattersOnlyBeyond150PixelsDrawingXFirst) {
    Entity e;
    e.x = 500;
    e.y = 400;
    place_player(500, 250);  // exactly 150: no scatter, no draw
    // The generator state is compared because a draw that is thrown away would still shift all
    // random results after it.
    const auto state = game().rng.state();
    const auto near = aim_point(game(), e);
    EXPECT_EQ(near.first, 500);
    EXPECT_EQ(near.second, 250);
    EXPECT_EQ(game().rng.state(), state);

    // 151 pixels away, the first whole distance at which the aim scatters.
    place_player(500, 249);
    platform::Random copy = game().rng;
    const int sx = copy.random_int(50);
    const int sy = copy.random_int(50);
    const auto far = aim_point(game(), e);
    EXPECT_EQ(far.first, 500 - sx + 25);
    EXPECT_EQ(far.second, 249 - sy + 25);
}

TEST_F(EntitiesTest, AimedVelocityDividesByTheRoundedDistance) {
    // 3-4-5: exact.
    auto v = aimed_velocity(0, 0, 30, 40, 5);
    // Checked with ASSERT because the lines below read the value, which must not happen when there
    // is none.
    ASSERT_TRUE(v.has_value());
    EXPECT_DOUBLE_EQ(v->first, 3.0);
    EXPECT_DOUBLE_EQ(v->second, 4.0);
    // 10.5 rounds to 10 (ties to even), so the shot is a little faster than 5.
    v = aimed_velocity(0, 0, 10.5, 0, 5);
    ASSERT_TRUE(v.has_value());
    // The rounded distance 10 at speed 5 means 2 frames, so the velocity is 10.5 / 2 = 5.25.
    EXPECT_DOUBLE_EQ(v->first, 10.5 / 2.0);
}

TEST_F(EntitiesTest, AimedVelocityOnTheShootersOwnCentreGivesNone) {
    EXPECT_FALSE(aimed_velocity(100, 100, 100, 100, 5).has_value());
    EXPECT_FALSE(aimed_velocity(100, 100, 100.5, 100, 5).has_value());  // 0.5 rounds to 0 (even)
    // A coordinate that is not a number also gives no velocity, so it cannot spread into a shot's
    // position.
    EXPECT_FALSE(aimed_velocity(100, 100, NAN, 100, 5).has_value());
    // The offset of 0.6 on both axes is about 0.85 pixels long, which rounds to 1 and so leaves a
    // direction.
    EXPECT_TRUE(aimed_velocity(100, 100, 100.6, 100.6, 5).has_value());
}

TEST_F(EntitiesTest, RandomPointKeepsItsMarginAndDrawsXFirst) {
    platform::Random copy = game().rng;
    for (int i = 0; i < 500; ++i) {
        // 964 and 708 are the arena's 1024 and 768 less the margin of 30 on both sides.
        const int ex = 30 + copy.random_int(964);
        const int ey = 30 + copy.random_int(708);
        const auto [x, y] = random_point(game(), 30);
        ASSERT_EQ(x, ex);
        ASSERT_EQ(y, ey);
        ASSERT_GE(x, 30);
        ASSERT_LE(x, 994);
        ASSERT_GE(y, 30);
        ASSERT_LE(y, 738);
    }
}

TEST_F(EntitiesTest, FireShotAppendsAHostileShotWithOnlyItsGivenFields) {
    // The returned reference is used again after a second shot has been added, so adding must not
    // move the shots already stored.
    Shot& first = fire_shot(game(), ShotKind::EBall, 1, 2, 3, 4, 5);
    Shot& second = fire_shot(game(), ShotKind::LaserY, 6, 7, 8, 9, 10);
    ASSERT_EQ(game().shots.count(), 2u);
    EXPECT_EQ(game().shots.index_of(&first), 0);
    EXPECT_EQ(game().shots.index_of(&second), 1);
    // The five numbers differ from each other, so two swapped arguments would show up here.
    EXPECT_EQ(second.kind, ShotKind::LaserY);
    EXPECT_EQ(second.x, 6);
    EXPECT_EQ(second.y, 7);
    EXPECT_EQ(second.vx, 8);
    EXPECT_EQ(second.vy, 9);
    EXPECT_EQ(second.damage, 10);
    EXPECT_EQ(second.friendly, 0);
    EXPECT_EQ(second.active, 0);
    EXPECT_EQ(second.lifetime, 0);
    EXPECT_EQ(second.angle, 0);
}

}  // namespace
}  // namespace ombrast

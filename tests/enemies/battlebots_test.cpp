// Battlebots: the shield as shots see it, the salvo cycle, flank missiles,
// the shield flash, walking and turning.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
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

// Runs battlebots without the main loop: a test places the player and a bot, calls update_entities
// once per frame and reads the bot's fields, the shots or the screen. Since nothing else is
// stepped, shots stay where they were fired and a frame number in a test is simply a count of
// calls.
class BattlebotsTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    void place_player(int x, int y) { testing::place_player(game(), x, y); }

    // As the spawner leaves it: armed for a salvo, target on its own place.
    Entity& spawn_bot(int x, int y) {
        // The counter holds the missiles left in the salvo. Two of them and a target on its own
        // place make the bot fire from the first frame on without walking.
        Entity& e = spawn_entity(game(), EntityKind::Battlebot, x, y);
        e.target_x = x;
        e.target_y = y;
        e.counter = 2;
        return e;
    }

    // Faded in and walking (shield up) with a long way to its next salvo.
    Entity& spawn_walking(double x, double y) {
        Entity& e = testing::spawn_ready(game(), EntityKind::Battlebot, x, y);
        e.target_x = nearest(x);
        e.target_y = nearest(y);
        // Far more frames than the tests that keep this value run, so no salvo interrupts the
        // walk.
        e.cooldown = 10'000;
        return e;
    }

    testing::HeadlessGame game_;
};

TEST_F(BattlebotsTest, FirstFrameShowsTheShieldAtRestThenItDropsForTheSalvo) {
    Entity& bot = spawn_bot(500, 400);
    place_player(500, 100);
    update_entities(game());
    // The shield follows the exposed flag as the frame finds it, and the flag is raised later in
    // the same frame. That is why it drops one frame late.
    EXPECT_EQ(bot.shielded, 1);  // exposed was still 0 at the end of the frame before
    EXPECT_EQ(bot.shield_flash, 100);
    EXPECT_EQ(bot.exposed, 1);
    EXPECT_EQ(bot.counter, 1);
    EXPECT_EQ(bot.cooldown, 60);
    // The bot is still fading in, and yet its first missile is already out.
    EXPECT_EQ(bot.active, 0);
    ASSERT_EQ(game().shots.count(), 1u);
    update_entities(game());
    EXPECT_EQ(bot.shielded, 0);
}

TEST_F(BattlebotsTest, MissilesLeaveTheLeftFlankThenTheRightBothAheadAndFlyStraight) {
    struct Case {
        int angle;
        int player_x, player_y;  // straight ahead: no turn
        double left_x, left_y, right_x, right_y, vx, vy;
    };
    // Missiles start 35 pixels ahead and 20 to the side. Facing up from (500, 400) the left one
    // leaves at (480, 365); facing right, ahead is +x and left is -y, which gives (535, 380). The
    // speed is 10 along the facing.
    const Case cases[] = {
        {0, 500, 100, 480, 365, 520, 365, 0, -10},
        {90, 900, 400, 535, 380, 535, 420, 10, 0},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        game().shots.clear();
        Entity& bot = spawn_bot(500, 400);
        bot.angle = c.angle;
        place_player(c.player_x, c.player_y);
        // The missiles come in frames 1 and 62, so 62 calls are just enough for both. Shots are
        // not moved here, so even the first is still at its starting point.
        for (int f = 0; f < 62; ++f) update_entities(game());
        ASSERT_EQ(bot.angle, c.angle);
        ASSERT_EQ(game().shots.count(), 2u);
        // The list keeps the order of firing, so the first shot is the left one.
        const Shot& left = *game().shots.first();
        auto second = game().shots.begin();
        ++second;
        const Shot& right = *second;
        EXPECT_NEAR(left.x, c.left_x, 1e-9) << c.angle;
        EXPECT_NEAR(left.y, c.left_y, 1e-9) << c.angle;
        EXPECT_NEAR(right.x, c.right_x, 1e-9) << c.angle;
        EXPECT_NEAR(right.y, c.right_y, 1e-9) << c.angle;
        for (const Shot* s : {&left, &right}) {
            EXPECT_EQ(s->kind, ShotKind::YFollow);
            EXPECT_NEAR(s->vx, c.vx, 1e-9);
            EXPECT_NEAR(s->vy, c.vy, 1e-9);
            EXPECT_EQ(s->damage, 8);
            EXPECT_EQ(s->lifetime, 0);
        }
    }
}

TEST_F(BattlebotsTest, SalvoCycleWalksShieldedThenStandsThirtyFramesBeforeTheNextSalvo) {
    Entity& bot = spawn_bot(100, 100);
    place_player(500, 700);
    // A copy of the generator foretells the bot's choices without advancing the game's own. It
    // must draw in the same order as the bot: the wait, then the target's x, then its y. Another
    // draw in the game before frame 62 would spoil the forecast.
    platform::Random predictor = game().rng;
    const int c = 180 + predictor.random_int(70);
    const int tx = 30 + predictor.random_int(964);
    const int ty = 30 + predictor.random_int(708);
    const int frames = c + 130;
    std::vector<int> missile_frames;
    std::set<int> shielded_frames;
    double x_when_stopped = 0, y_when_stopped = 0;
    for (int f = 1; f <= frames; ++f) {
        const auto before = game().shots.count();
        update_entities(game());
        if (game().shots.count() != before) missile_frames.push_back(f);
        if (bot.shielded == 1) shielded_frames.insert(f);
        // The second missile ends the salvo, and the same frame sets the new wait and target and
        // clears exposed. The shield shows this one frame later, in frame 63.
        if (f == 62) {
            EXPECT_EQ(bot.cooldown, c);
            EXPECT_EQ(bot.target_x, tx);
            EXPECT_EQ(bot.target_y, ty);
            EXPECT_EQ(bot.exposed, 0);
        }
        // The last frame of the walk. The position kept here is compared at the second missile of
        // the next salvo, to show that the bot did not move in between.
        if (f == c + 33) {
            x_when_stopped = bot.x;
            y_when_stopped = bot.y;
        }
        if (f == c + 124) {
            // It stood still through the charge and the salvo.
            EXPECT_EQ(bot.x, x_when_stopped);
            EXPECT_EQ(bot.y, y_when_stopped);
        }
    }
    // With a wait of 200, for example, missiles come in frames 1, 62, 263 and 324, and the shield
    // is up in frame 1, from 63 to 233 and again from 325 on.
    const std::vector<int> expected_missiles = {1, 62, 63 + c, 124 + c};
    EXPECT_EQ(missile_frames, expected_missiles);
    std::set<int> expected_shielded = {1};
    for (int f = 63; f <= c + 33; ++f) expected_shielded.insert(f);  // the walk: c - 29 frames
    for (int f = c + 125; f <= frames; ++f) expected_shielded.insert(f);
    EXPECT_EQ(shielded_frames, expected_shielded);
    // It walked about 3 pixels per frame for c - 29 frames straight at its
    // target, or arrived there and waited.
    const double walked = std::hypot(x_when_stopped - 100, y_when_stopped - 100);
    const double to_target = std::hypot(tx - 100.0, ty - 100.0);
    if (to_target > 3.0 * (c - 29) + 10) {
        EXPECT_NEAR(walked, 3.0 * (c - 29), 5.0);
        // The cross product divided by the distance to the target is how far the bot stands off
        // the straight line to it, in pixels.
        const double cross = (x_when_stopped - 100) * (ty - 100) - (y_when_stopped - 100) * (tx - 100);
        EXPECT_NEAR(cross / to_target, 0.0, 1e-6);  // on the line to its target
    } else {
        EXPECT_EQ(x_when_stopped, tx);
        EXPECT_EQ(y_when_stopped, ty);
    }
}

TEST_F(BattlebotsTest, BlockedHitFlashFadesBackToOneHundredInFiftyTwoFrames) {
    Entity& bot = spawn_walking(500, 400);
    place_player(500, 100);
    update_entities(game());
    ASSERT_EQ(bot.shield_flash, 100);
    // The flash loses 3 a frame: 255 - 51 * 3 is 102 after 51 frames. The next step would give 99
    // and is held at the resting value of 100.
    bot.shield_flash = 255;  // what the shot step leaves after a blocked hit
    std::vector<int> alphas;
    for (int f = 1; f <= 53; ++f) {
        update_entities(game());
        alphas.push_back(bot.shield_flash);
    }
    EXPECT_EQ(alphas[0], 252);
    EXPECT_EQ(alphas[50], 102);  // 51st frame
    EXPECT_EQ(alphas[51], 100);  // 52nd frame: back at rest
    EXPECT_EQ(alphas[52], 100);
}

TEST_F(BattlebotsTest, ShieldAlphaPausesWhileTheShieldIsDown) {
    Entity& bot = spawn_walking(500, 400);
    place_player(500, 100);
    bot.shield_flash = 255;
    for (int f = 0; f < 10; ++f) update_entities(game());
    ASSERT_EQ(bot.shield_flash, 225);
    // Set between two frames, so the next update already finds it and takes the shield down. The
    // flash then stays at 225, which is 255 less ten steps of 3, until the shield is up again.
    bot.exposed = 1;  // charge phase: stands without shield
    bot.cooldown = 20;
    for (int f = 0; f < 5; ++f) update_entities(game());
    EXPECT_EQ(bot.shielded, 0);
    EXPECT_EQ(bot.shield_flash, 225);
    bot.exposed = 0;
    bot.cooldown = 10'000;
    update_entities(game());  // sees exposed 0: shield up, fading on from where it stopped
    EXPECT_EQ(bot.shield_flash, 222);
}

TEST_F(BattlebotsTest, WalksThreePixelsPerFrameAndSnapsOnWithinLessThanThree) {
    struct Case {
        double start_offset;  // left of the target
        double expected_x;
    };
    // The distance is rounded first, and a third of it is the number of steps left. From 10 away
    // the bot moves 10 / (10 / 3), that is 3, to 493. From 3.5 away it counts 4 and moves 3.5 / (4
    // / 3), that is 2.625, to 499.125.
    const Case cases[] = {
        {10, 493}, {3, 500}, {2, 500}, {2.5, 500},    // 2.5 rounds to 2: snaps
        {3.5, 496.5 + 3.5 / (4 / 3.0)},               // rounds to 4: about 3 pixels
    };
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& bot = spawn_walking(500 - c.start_offset, 400);
        bot.target_x = 500;
        bot.target_y = 400;
        place_player(500, 100);
        update_entities(game());
        EXPECT_NEAR(bot.x, c.expected_x, 1e-9) << c.start_offset;
        EXPECT_NEAR(bot.y, 400, 1e-9) << c.start_offset;
    }
}

TEST_F(BattlebotsTest, TurretTurnsAtMostTwoDegreesInEveryPhase) {
    struct Case {
        const char* phase;
        int counter;
        std::uint8_t exposed;
        int cooldown;
        int player_direction;
        int expected_angle;
    };
    // A player at 270 is reached the shorter way round, and the angle goes to -2 instead of
    // wrapping to 358. One only 1 degree off is met exactly, without overshooting.
    const Case cases[] = {
        {"salvo", 2, 1, 30, 90, 2},      {"walk", 0, 0, 10'000, 90, 2},
        {"charge", 0, 1, 20, 90, 2},     {"walk", 0, 0, 10'000, 270, -2},
        {"walk", 0, 0, 10'000, 1, 1},    {"walk", 0, 0, 10'000, 180, 2},
    };
    for (const Case& c : cases) {
        game().entities.clear();
        Entity& bot = spawn_walking(500, 400);
        bot.counter = c.counter;
        bot.exposed = c.exposed;
        bot.cooldown = c.cooldown;
        if (c.player_direction == 180) {
            place_player(500, 600);
        } else {
            // Puts the player 200 pixels away in the given direction, where 0 is up and y grows
            // downwards, hence the minus before the cosine.
            place_player(nearest(500 + 200 * sin_deg(c.player_direction)),
                         nearest(400 - 200 * cos_deg(c.player_direction)));
        }
        update_entities(game());
        EXPECT_EQ(bot.angle, c.expected_angle) << c.phase << " " << c.player_direction;
    }
}

TEST_F(BattlebotsTest, FourthCountedHitRemovesItAtOnceForThreePoints) {
    Entity& bot = spawn_bot(500, 400);
    bot.alpha = 255;
    bot.active = 1;
    // Sets by hand what a fourth counted hit leaves. The bot still has both missiles of its salvo,
    // so it would fire in this frame if its removal did not come first.
    bot.hits = 4;
    bot.hit = 1;
    place_player(500, 100);
    update_entities(game());
    // The update took the entity out of the list, so the reference bot must not be used from here
    // on.
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().score, 3);
    EXPECT_EQ(game().shots.count(), 0u);  // a destroyed bot fires nothing
}

TEST_F(BattlebotsTest, ShieldIsDrawnUnturnedAroundTheBotAtItsOwnAlpha) {
    const auto dir = testing::make_temp_dir("battlebots-draw");
    constexpr platform::Color white = 0xffffff;
    load_marked_quad(game(), dir, 33, 70, white);
    // Leaves the quad turned by 90 degrees beforehand, so a shield drawn without setting its own
    // angle would show up turned.
    game().screen.quad_rotate(33, 90, false);
    Entity& bot = spawn_walking(300, 300);
    bot.angle = 90;
    place_player(600, 300);  // straight ahead: no turn
    game().screen.clear(0);
    update_entities(game());
    ASSERT_EQ(bot.shield_flash, 100);
    // The 70 pixel image is centred on (300, 300), so its corner lies at 300 - 35 = 265. White
    // drawn at alpha 100 over black gives about 100 in each colour channel.
    const platform::Color c = game().screen.pixel(266, 266);  // top-left mark at (265, 265) + 1
    EXPECT_NEAR(static_cast<int>(c & 0xff), 100, 2);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xff), 100, 2);
    // Turned by the bot's 90 degrees, the mark would have moved from the top left to the top right
    // corner, which is where this pixel lies.
    EXPECT_EQ(game().screen.pixel(332, 266), 0u);  // not turned with the bot
    // Shield down: not drawn.
    bot.exposed = 1;
    bot.cooldown = 20;
    // One update takes the shield down, then the screen is cleared and a second one draws, so the
    // pixel read below comes from a frame that had no shield from its start.
    update_entities(game());
    game().screen.clear(0);
    update_entities(game());
    EXPECT_EQ(bot.shielded, 0);
    EXPECT_EQ(game().screen.pixel(266, 266), 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

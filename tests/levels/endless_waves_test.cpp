// Endless game: wave sizes, the choice table and its draw order, no snakes,
// no boss and no win.
#include <gtest/gtest.h>

#include <set>

#include "levels/endless_waves.hpp"
#include "levels/waves.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

class EndlessWavesTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }
    testing::HeadlessGame game_;
};

TEST_F(EndlessWavesTest, WaveHoldsLevelPlusOneEnemies) {
    for (const int level : {0, 1, 9, 29, 30, 99}) {
        game().entities.clear();
        game().level = level;
        spawn_endless_wave(game());
        EXPECT_EQ(game().entities.count(), static_cast<std::size_t>(level + 1)) << level;
        EXPECT_EQ(game().level, level);  // the wave check raises it, not the spawn
    }
}

// Replays the draws of one enemy: choice, x, y, then its fields left to right.
void expect_enemy(platform::Random& rng, const Entity& e) {
    struct Row {
        EntityKind kind;
        int margin;
    };
    const Row rows[] = {
        {EntityKind::Drohne, 25}, {EntityKind::Scheibe, 40}, {EntityKind::MGBot, 25},
        {EntityKind::Beamer, 30}, {EntityKind::Hunter, 25},  {EntityKind::Shooter, 40},
        {EntityKind::Double, 30}, {EntityKind::Beamer2, 30}, {EntityKind::Battlebot, 30},
    };
    const int c = rng.random_int(8);
    const Row& row = rows[c];
    const int x = rng.random_int(1024 - 2 * row.margin) + row.margin;
    const int y = rng.random_int(768 - 2 * row.margin) + row.margin;
    ASSERT_EQ(e.kind, row.kind) << "choice " << c;
    EXPECT_EQ(e.x, x);
    EXPECT_EQ(e.y, y);
    Entity expected;  // every field the row does not name stays zero
    expected.kind = row.kind;
    expected.x = x;
    expected.y = y;
    switch (c) {
        case 0:
        case 4: expected.angle = rng.random_int(360); break;
        case 1: {
            const int vx = rng.random_int(40);
            const int vy = rng.random_int(40);
            expected.vx = (vx - 20) / 5.0;
            expected.vy = (vy - 20) / 5.0;
            break;
        }
        case 2: expected.cooldown = rng.random_int(220); break;
        case 3: expected.cooldown = rng.random_int(60); break;
        case 5: {
            expected.angle = rng.random_int(360);
            expected.turn = rng.random_int(1) == 1 ? 3.0 : -3.0;
            break;
        }
        case 6: expected.cooldown = rng.random_int(180); break;
        case 7: expected.cooldown = rng.random_int(150); break;
        case 8:
            expected.target_x = x;
            expected.target_y = y;
            expected.counter = 2;
            break;
    }
    EXPECT_EQ(e.angle, expected.angle);
    EXPECT_EQ(e.vx, expected.vx);
    EXPECT_EQ(e.vy, expected.vy);
    EXPECT_EQ(e.cooldown, expected.cooldown);
    EXPECT_EQ(e.turn, expected.turn);
    EXPECT_EQ(e.target_x, expected.target_x);
    EXPECT_EQ(e.target_y, expected.target_y);
    EXPECT_EQ(e.counter, expected.counter);
    EXPECT_EQ(e.speed, 0.0);
    EXPECT_EQ(e.alpha, 0);
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.radius, 0);
    EXPECT_EQ(e.aggressive, 0);
}

TEST_F(EndlessWavesTest, EveryEnemyFollowsItsRowOfTheChoiceTableInDrawOrder) {
    game().level = 299;
    platform::Random predictor = game().rng;
    spawn_endless_wave(game());
    ASSERT_EQ(game().entities.count(), 300u);
    std::set<EntityKind> kinds;
    for (const Entity& e : game().entities) {
        expect_enemy(predictor, e);
        kinds.insert(e.kind);
    }
    EXPECT_EQ(kinds.size(), 9u);  // all nine rows come up in a wave this size
    EXPECT_EQ(kinds.count(EntityKind::SnakeH), 0u);
    EXPECT_EQ(kinds.count(EntityKind::SnakeB), 0u);
    // No draw is left over: the generator is exactly where the replay is.
    EXPECT_EQ(predictor.state(), game().rng.state());
}

TEST_F(EndlessWavesTest, EndlessWaveCheckGrowsWithoutEndAndNeverBringsTheBossOrAWin) {
    game().endless_mode = 1;
    game().level = 0;
    game().game_state = GameState::Playing;
    for (int wave = 1; wave <= 40; ++wave) {
        check_wave(game());
        ASSERT_EQ(game().entities.count(), static_cast<std::size_t>(wave)) << wave;
        ASSERT_EQ(game().level, wave);
        ASSERT_EQ(game().boss_active, 0);
        ASSERT_EQ(game().game_state, GameState::Playing);
        check_wave(game());  // the arena is not clear: nothing happens
        ASSERT_EQ(game().entities.count(), static_cast<std::size_t>(wave));
        game().entities.clear();
    }
}

}  // namespace
}  // namespace ombrast

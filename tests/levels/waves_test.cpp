// The wave check and the script of waves 0..29: kinds, counts and order,
// fixed points and cooldowns, the order of the random draws, snake groups and
// the won transition.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "levels/waves.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using K = EntityKind;

// Gives each test its own headless game. Tests that walk through several waves build a further
// game per wave instead of reusing this one, so nothing of an earlier wave can enter their checks.
class WavesTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    // Takes a snapshot in list order, so call it after the spawn. It holds pointers to the entries
    // themselves, not copies, because the snake check compares addresses with the head's segment
    // links.
    std::vector<Entity*> entities() {
        std::vector<Entity*> out;
        for (Entity& e : game().entities) out.push_back(&e);
        return out;
    }

    testing::HeadlessGame game_;
};

// Consecutive runs of one kind, in list order.
using Runs = std::vector<std::pair<K, int>>;

// Folds the list into runs: wave 11 gives head 1, segments 5, MGBot 1, Drohne 3. Neighbours of one
// kind always merge, so a table row must not list the same kind twice in succession.
Runs runs_of(Game& game) {
    Runs runs;
    for (const Entity& e : game.entities) {
        if (!runs.empty() && runs.back().first == e.kind) ++runs.back().second;
        else runs.emplace_back(e.kind, 1);
    }
    return runs;
}

struct WaveCase {
    int wave;
    Runs runs;
};

// A snake is its head followed by five segments.
const std::pair<K, int> head{K::SnakeH, 1};
// Kept apart from the head because the two have different kinds and so form two runs; a wave with
// two snakes yields head, body, head, body.
const std::pair<K, int> body{K::SnakeB, 5};

// Covers waves 0 to 28. Wave 29 has no row because it puts nothing in the list and has its own
// test. The order inside a row is the spawn order, and the draw tests below rely on the same order
// for their indices.
const std::vector<WaveCase>& script_table() {
    static const std::vector<WaveCase> table = {
        {0, {{K::Scheibe, 5}}},
        {1, {{K::Scheibe, 5}}},
        {2, {{K::Drohne, 2}}},
        {3, {{K::Drohne, 4}}},
        {4, {{K::Drohne, 6}}},
        {5, {{K::MGBot, 1}}},
        {6, {{K::MGBot, 4}}},
        {7, {head, body}},
        {8, {head, body, head, body}},
        {9, {{K::Beamer, 6}}},
        {10, {{K::Beamer, 4}, {K::Drohne, 3}}},
        {11, {head, body, {K::MGBot, 1}, {K::Drohne, 3}}},
        {12, {head, body, {K::MGBot, 1}, {K::Beamer, 3}}},
        {13, {{K::Hunter, 5}}},
        {14, {{K::Hunter, 6}, {K::Beamer, 3}}},
        {15, {{K::Shooter, 5}}},
        {16, {{K::Shooter, 4}, {K::Hunter, 3}}},
        {17, {{K::Shooter, 4}, {K::MGBot, 1}, {K::Beamer, 3}}},
        {18, {{K::Double, 3}}},
        {19, {{K::Double, 4}}},
        {20, {{K::Double, 2}, {K::Beamer, 2}, {K::Drohne, 2}}},
        {21, {{K::Beamer2, 4}}},
        {22, {{K::Beamer2, 2}, {K::Beamer, 1}, {K::Double, 1}}},
        {23, {{K::Double, 4}, {K::MGBot, 1}, {K::Beamer, 3}}},
        {24, {{K::Beamer2, 3}, {K::Hunter, 2}}},
        {25, {{K::Battlebot, 4}}},
        {26, {{K::Battlebot, 3}, {K::Beamer, 3}}},
        {27, {{K::Battlebot, 3}, {K::Drohne, 2}, {K::Double, 1}}},
        {28, {head, body, {K::Battlebot, 2}, {K::Beamer2, 1}}},
    };
    return table;
}

TEST_F(WavesTest, EveryScriptedWaveSpawnsItsKindsInOrderWithTheListedCounts) {
    // Indexed by wave number, so it needs an entry for each row of the table. It is a second,
    // separate statement of the counts: wave 8 is 12 because two snakes take 2 * (1 + 5) entries.
    const std::vector<int> totals = {5, 5, 2, 4, 6, 1, 4, 6, 12, 6, 7, 10, 10, 5, 9,
                                     5, 7, 8, 3, 4, 6, 4, 4, 8, 5, 4, 6, 6, 9};
    for (const WaveCase& c : script_table()) {
        testing::HeadlessGame fresh;
        spawn_scripted_wave(*fresh, c.wave);
        EXPECT_EQ(runs_of(*fresh), c.runs) << "wave " << c.wave;
        EXPECT_EQ(fresh->entities.count(), static_cast<std::size_t>(totals[c.wave])) << "wave " << c.wave;
        EXPECT_EQ(fresh->boss_active, 0);
        // Menu is the state the new game already has; spawning one of these waves directly must
        // leave it alone.
        EXPECT_EQ(fresh->game_state, GameState::Menu);
    }
}

// The boss is a flag, not an entry in the list. An empty list alone therefore does not mean that
// the arena is clear, which is why the wave check has to look at boss_active too.
TEST_F(WavesTest, TheBossWaveSpawnsNoEnemyAndActivatesTheBoss) {
    spawn_scripted_wave(game(), 29);
    EXPECT_TRUE(game().entities.empty());
    EXPECT_EQ(game().boss_active, 1);
}

TEST_F(WavesTest, EverySpawnedEnemyStartsInvisibleAndInactive) {
    for (int wave = 0; wave <= 28; ++wave) {
        testing::HeadlessGame fresh;
        spawn_scripted_wave(*fresh, wave);
        for (const Entity& e : fresh->entities) {
            ASSERT_EQ(e.alpha, 0);
            ASSERT_EQ(e.active, 0);
            ASSERT_EQ(e.hits, 0);
            ASSERT_EQ(e.radius, 0);
        }
    }
}

// --- fixed points and cooldowns ----------------------------------------------

struct Fixed {
    // The tables below fill this by position: kind, x, y, cooldown.
    K kind;
    double x, y;
    int cooldown;
};

// Takes no replay because a fixed enemy uses no random number. The draw tests call it between
// replayed enemies, and their final state comparison would notice a draw made here.
void expect_fixed(const Entity& e, const Fixed& f, int wave) {
    EXPECT_EQ(e.kind, f.kind) << "wave " << wave;
    EXPECT_DOUBLE_EQ(e.x, f.x) << "wave " << wave;
    EXPECT_DOUBLE_EQ(e.y, f.y) << "wave " << wave;
    EXPECT_EQ(e.cooldown, f.cooldown) << "wave " << wave;
}

TEST_F(WavesTest, FixedEnemiesStandAtTheirPointsWithTheirCooldowns) {
    struct Case {
        int wave;
        // Wave 11 starts with a snake at indices 0 to 5, so its MGBot is at 6; in wave 27 three
        // Battlebots and two drones come first, giving 5.
        int first;  // index of the first fixed enemy in the wave
        std::vector<Fixed> fixed;
    };
    // Points are measured on the 1024 x 768 arena: 512, 384 is the centre, and 974, 718 lies 50
    // inside the far corner. Where several stand together their cooldowns are staggered evenly, by
    // 55 in wave 6 and by 45 in wave 19.
    const std::vector<Case> cases = {
        {6, 0, {{K::MGBot, 50, 50, 55}, {K::MGBot, 974, 50, 110}, {K::MGBot, 974, 718, 165}, {K::MGBot, 50, 718, 220}}},
        {11, 6, {{K::MGBot, 512, 384, 0}}},
        {12, 6, {{K::MGBot, 512, 384, 0}}},
        {17, 4, {{K::MGBot, 512, 384, 0}}},
        {18, 0, {{K::Double, 30, 50, 0}, {K::Double, 512, 50, 60}, {K::Double, 994, 50, 120}}},
        {19, 0, {{K::Double, 40, 40, 0}, {K::Double, 984, 40, 45}, {K::Double, 40, 728, 90}, {K::Double, 984, 728, 135}}},
        {20, 0, {{K::Double, 30, 718, 0}, {K::Double, 994, 718, 90}}},
        {22, 3, {{K::Double, 512, 384, 0}}},
        {23, 0, {{K::Double, 40, 40, 0}, {K::Double, 984, 40, 45}, {K::Double, 40, 728, 90}, {K::Double, 984, 728, 135},
                 {K::MGBot, 512, 384, 0}}},
        {27, 5, {{K::Double, 512, 384, 0}}},
    };
    for (const Case& c : cases) {
        testing::HeadlessGame fresh;
        spawn_scripted_wave(*fresh, c.wave);
        std::vector<const Entity*> list;
        for (const Entity& e : fresh->entities) list.push_back(&e);
        // Must stop the test before the indexing below, which would read past the end of a short
        // list. At least, not exactly, because random enemies may follow the fixed ones, as the
        // Beamers do in wave 17.
        ASSERT_GE(list.size(), c.first + c.fixed.size()) << "wave " << c.wave;
        for (std::size_t i = 0; i < c.fixed.size(); ++i) expect_fixed(*list[c.first + i], c.fixed[i], c.wave);
    }
}

// --- random draws, replayed on a copy of the generator ----------------------------------

struct Replay {
    // A copy of the game's generator taken before the spawn. The checks below advance it just as
    // the spawn did, so they must run once per enemy and in list order; one skipped or swapped
    // call shifts every later expectation.
    platform::Random rng;
    // The limit itself can come up: draw(1) gives 0 or 1, and draw(360) gives 0 to 360.
    int draw(int n) { return rng.random_int(n); }

    // x is drawn before y, in two statements so that the order is certain. With margin 25, x is
    // draw(974) + 25, which runs from 25 to 999.
    void point(const Entity& e, int margin) {
        const int x = draw(1024 - 2 * margin) + margin;
        const int y = draw(768 - 2 * margin) + margin;
        EXPECT_DOUBLE_EQ(e.x, x);
        EXPECT_DOUBLE_EQ(e.y, y);
    }
    // Uses only the two draws of the point. A still disc that drew a velocity and dropped it would
    // leave the replay behind.
    void still_disc(const Entity& e) {
        EXPECT_EQ(e.kind, K::Scheibe);
        point(e, 40);
        EXPECT_EQ(e.vx, 0);
        EXPECT_EQ(e.vy, 0);
    }
    // Each velocity part is a draw of 0 to 40, moved and scaled to -4.0 to 4.0 in steps of 0.2: a
    // draw of 25 gives (25 - 20) / 5.0 = 1.0.
    void drifting_disc(const Entity& e) {
        EXPECT_EQ(e.kind, K::Scheibe);
        point(e, 40);
        const int vx = draw(40);
        const int vy = draw(40);
        EXPECT_DOUBLE_EQ(e.vx, (vx - 20) / 5.0);
        EXPECT_DOUBLE_EQ(e.vy, (vy - 20) / 5.0);
    }
    void with_angle(const Entity& e, K kind, int margin) {
        EXPECT_EQ(e.kind, kind);
        point(e, margin);
        EXPECT_EQ(e.angle, draw(360));
    }
    // The margin is 30 for both kinds that use this; only the cooldown limit differs, 60 for
    // Beamer and 150 for Beamer2.
    void with_cooldown(const Entity& e, K kind, int limit) {
        EXPECT_EQ(e.kind, kind);
        point(e, 30);
        EXPECT_EQ(e.cooldown, draw(limit));
    }
    // Separate from the point because wave 17 places its shooters in the corners and draws only
    // these two values. The turn is a choice of direction at a constant 3.0, not a range.
    void shooter_spin(const Entity& e) {
        EXPECT_EQ(e.kind, K::Shooter);
        EXPECT_EQ(e.angle, draw(360));
        EXPECT_DOUBLE_EQ(e.turn, draw(1) == 1 ? 3.0 : -3.0);
    }
    void shooter(const Entity& e) {
        point(e, 40);
        shooter_spin(e);
    }
    // Draws nothing beyond its point: the target starts as the enemy's own position, so it has
    // already arrived.
    void battlebot(const Entity& e) {
        EXPECT_EQ(e.kind, K::Battlebot);
        point(e, 30);
        EXPECT_EQ(e.target_x, static_cast<int>(e.x));
        EXPECT_EQ(e.target_y, static_cast<int>(e.y));
        EXPECT_EQ(e.counter, 2);
    }
    // Head and five segments from list[at]; returns the index after them.
    std::size_t snake(const std::vector<Entity*>& list, std::size_t at, double head_y, double first_y, double step,
                      int angle, int cooldown) {
        // Nothing here guards the index, so callers first assert that the list holds six entries
        // from at onwards.
        const Entity& h = *list[at];
        EXPECT_EQ(h.kind, K::SnakeH);
        EXPECT_DOUBLE_EQ(h.x, 500);
        EXPECT_DOUBLE_EQ(h.y, head_y);
        EXPECT_EQ(h.angle, angle);
        EXPECT_EQ(h.cooldown, cooldown);
        // Only the head draws, speed before turn, and its position is fixed. Both land between 2.0
        // and 4.0: a draw of 15 gives 15 / 10.0 + 2 = 3.5.
        const int speed = draw(20);
        const int turn = draw(20);
        EXPECT_DOUBLE_EQ(h.speed, speed / 10.0 + 2);
        EXPECT_DOUBLE_EQ(h.turn, turn / 10.0 + 2);
        for (int i = 1; i <= 5; ++i) {
            const Entity* s = list[at + i];
            EXPECT_EQ(s->kind, K::SnakeB);
            // Compares addresses: the head must link to these very list entries, in list order.
            EXPECT_EQ(h.segments[i - 1], s) << "segment " << i;
            EXPECT_DOUBLE_EQ(s->x, 500);
            // From below, 850 with step 50 gives 850, 900, up to 1050; from above, -50 with step
            // -50 ends at -250. Both tails begin outside the arena.
            EXPECT_DOUBLE_EQ(s->y, first_y + step * (i - 1));
            EXPECT_EQ(s->angle, angle);
            EXPECT_EQ(s->cooldown, 0);
        }
        return at + 6;
    }
};

class WaveDrawsTest : public WavesTest {
protected:
    // Spawns the wave and hands back a replay that starts where the spawn started.
    Replay spawn(int wave) {
        // Copied before the spawn; afterwards the generator would already stand behind the draws
        // to be replayed.
        Replay r{game().rng};
        spawn_scripted_wave(game(), wave);
        return r;
    }
    // Catches what the field checks can't see, such as an extra draw whose result is thrown away.
    // Call it last, after each enemy that draws has been replayed.
    void expect_all_drawn(const Replay& r) { EXPECT_EQ(game().rng.state(), r.rng.state()) << "draws left over"; }
};

TEST_F(WaveDrawsTest, Wave0PutsFiveStillDiscsAtRandomPoints) {
    Replay r = spawn(0);
    for (Entity* e : entities()) r.still_disc(*e);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave1DrawsEachDiscsPointThenItsVelocity) {
    Replay r = spawn(1);
    for (Entity* e : entities()) r.drifting_disc(*e);
    expect_all_drawn(r);
}

// The position is fixed and only the cooldown is drawn, unlike the central MGBot of waves 11, 12
// and 17, which starts at 0 without a draw.
TEST_F(WaveDrawsTest, Wave5DrawsTheCentralMgBotsCooldown) {
    Replay r = spawn(5);
    const auto list = entities();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0]->x, 512);
    EXPECT_DOUBLE_EQ(list[0]->y, 384);
    EXPECT_EQ(list[0]->cooldown, r.draw(220));
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave7IsOneSnakeInTheArena) {
    Replay r = spawn(7);
    const auto list = entities();
    ASSERT_EQ(list.size(), 6u);
    r.snake(list, 0, 400, 450, 50, 0, 0);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave8IsASnakeFromBelowThenOneFromAbove) {
    Replay r = spawn(8);
    const auto list = entities();
    ASSERT_EQ(list.size(), 12u);
    const std::size_t next = r.snake(list, 0, 800, 850, 50, 0, 0);
    r.snake(list, next, 0, -50, -50, 180, 40);
    expect_all_drawn(r);
    // After two snakes the link is left on the head spawned last, at index 6.
    EXPECT_EQ(game().linked_entity, list[6]);
}

TEST_F(WaveDrawsTest, Wave10IsBeamersThenDrones) {
    Replay r = spawn(10);
    const auto list = entities();
    ASSERT_EQ(list.size(), 7u);
    for (int i = 0; i < 4; ++i) r.with_cooldown(*list[i], K::Beamer, 60);
    for (int i = 4; i < 7; ++i) r.with_angle(*list[i], K::Drohne, 25);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave11IsASnakeFromAboveTheCentralMgBotAndDrones) {
    Replay r = spawn(11);
    const auto list = entities();
    ASSERT_EQ(list.size(), 10u);
    // The snake returns 6, the MGBot takes index 6 and the drones fill 7 to 9.
    std::size_t i = r.snake(list, 0, 0, -50, -50, 180, 40);
    expect_fixed(*list[i++], {K::MGBot, 512, 384, 0}, 11);
    for (; i < 10; ++i) r.with_angle(*list[i], K::Drohne, 25);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave14IsHuntersThenBeamers) {
    Replay r = spawn(14);
    const auto list = entities();
    ASSERT_EQ(list.size(), 9u);
    for (int i = 0; i < 6; ++i) r.with_angle(*list[i], K::Hunter, 25);
    for (int i = 6; i < 9; ++i) r.with_cooldown(*list[i], K::Beamer, 60);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave16IsShootersDrawingPointAngleAndTurnThenHunters) {
    Replay r = spawn(16);
    const auto list = entities();
    ASSERT_EQ(list.size(), 7u);
    for (int i = 0; i < 4; ++i) r.shooter(*list[i]);
    for (int i = 4; i < 7; ++i) r.with_angle(*list[i], K::Hunter, 25);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave17PutsFourShootersInTheCornersWithRandomSpin) {
    Replay r = spawn(17);
    const auto list = entities();
    ASSERT_EQ(list.size(), 8u);
    // Row by row: top left, top right, bottom left, bottom right. Wave 6 goes round the corners
    // instead, so the two orders are not interchangeable.
    const double corners[4][2] = {{50, 50}, {974, 50}, {50, 718}, {974, 718}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(list[i]->x, corners[i][0]);
        EXPECT_DOUBLE_EQ(list[i]->y, corners[i][1]);
        r.shooter_spin(*list[i]);
    }
    expect_fixed(*list[4], {K::MGBot, 512, 384, 0}, 17);
    for (int i = 5; i < 8; ++i) r.with_cooldown(*list[i], K::Beamer, 60);
    expect_all_drawn(r);
}

// The two Doubles at indices 0 and 1 are fixed and draw nothing, so the replay starts at index 2.
// Their points are checked in the table of fixed enemies.
TEST_F(WaveDrawsTest, Wave20IsTwoDoublesThenBeamersThenDrones) {
    Replay r = spawn(20);
    const auto list = entities();
    ASSERT_EQ(list.size(), 6u);
    for (int i = 2; i < 4; ++i) r.with_cooldown(*list[i], K::Beamer, 60);
    for (int i = 4; i < 6; ++i) r.with_angle(*list[i], K::Drohne, 25);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave22IsBeamer2sABeamerAndTheCentralDouble) {
    Replay r = spawn(22);
    const auto list = entities();
    ASSERT_EQ(list.size(), 4u);
    r.with_cooldown(*list[0], K::Beamer2, 150);
    r.with_cooldown(*list[1], K::Beamer2, 150);
    r.with_cooldown(*list[2], K::Beamer, 60);
    expect_fixed(*list[3], {K::Double, 512, 384, 0}, 22);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave25IsFourBattlebotsWalkingToWhereTheyStand) {
    Replay r = spawn(25);
    for (Entity* e : entities()) r.battlebot(*e);
    expect_all_drawn(r);
}

TEST_F(WaveDrawsTest, Wave27IsBattlebotsDronesAndTheCentralDouble) {
    Replay r = spawn(27);
    const auto list = entities();
    ASSERT_EQ(list.size(), 6u);
    for (int i = 0; i < 3; ++i) r.battlebot(*list[i]);
    for (int i = 3; i < 5; ++i) r.with_angle(*list[i], K::Drohne, 25);
    expect_fixed(*list[5], {K::Double, 512, 384, 0}, 27);
    expect_all_drawn(r);
}

// The index runs on from the snake: Battlebots at 6 and 7, the Beamer2 at 8.
TEST_F(WaveDrawsTest, Wave28IsASnakeFromBelowTwoBattlebotsAndABeamer2) {
    Replay r = spawn(28);
    const auto list = entities();
    ASSERT_EQ(list.size(), 9u);
    std::size_t i = r.snake(list, 0, 800, 850, 50, 0, 0);
    r.battlebot(*list[i++]);
    r.battlebot(*list[i++]);
    r.with_cooldown(*list[i], K::Beamer2, 150);
    expect_all_drawn(r);
}

// Both edges are allowed: margin 40 permits x from 40 to 984 and y from 40 to 728.
TEST_F(WavesTest, RandomPointsKeepTheirMargins) {
    for (int margin : {25, 30, 40}) {
        for (int i = 0; i < 2000; ++i) {
            const auto [x, y] = random_arena_point(game(), margin);
            ASSERT_GE(x, margin);
            ASSERT_LE(x, 1024 - margin);
            ASSERT_GE(y, margin);
            ASSERT_LE(y, 768 - margin);
        }
    }
}

// --- the wave check ------------------------------------------------------------------

TEST_F(WavesTest, TheCheckSpawnsTheNextWaveOnlyWhenTheArenaIsClear) {
    // The check spawns the wave of the current level and then raises it, so level 0 brings wave 0.
    // Waves 0 and 1 both hold five discs; the zero velocity tells that it was wave 0.
    game().level = 0;
    check_wave(game());
    EXPECT_EQ(game().level, 1);
    EXPECT_EQ(game().entities.count(), 5u);
    for (const Entity& e : game().entities) EXPECT_EQ(e.vx, 0);
    check_wave(game());  // enemies left: nothing
    EXPECT_EQ(game().level, 1);
    EXPECT_EQ(game().entities.count(), 5u);
    game().entities.clear();
    check_wave(game());
    EXPECT_EQ(game().level, 2);
    EXPECT_EQ(game().entities.count(), 5u);
}

TEST_F(WavesTest, NoWaveComesWhileTheBossIsActiveThenTheGameIsWon) {
    game().game_state = GameState::Playing;
    game().level = 29;
    check_wave(game());
    EXPECT_EQ(game().boss_active, 1);
    EXPECT_EQ(game().level, 30);
    // The list is empty here, so only boss_active holds the next wave back.
    check_wave(game());
    EXPECT_EQ(game().level, 30);
    EXPECT_EQ(game().game_state, GameState::Playing);
    // With the flag cleared, level 30 lies past the last scripted wave, so this check wins the
    // game. It still raises the level, to 31.
    game().boss_active = 0;  // the death sequence has ended
    check_wave(game());
    EXPECT_EQ(game().game_state, GameState::Highscores);
    EXPECT_EQ(game().result_title, "Gewonnen");
    EXPECT_EQ(game().result_title_color, 0xff00u);
    EXPECT_EQ(game().level, 31);
    EXPECT_TRUE(game().entities.empty());
}

TEST_F(WavesTest, TheEndlessGameNeverUsesTheScriptOrWins) {
    game().game_state = GameState::Playing;
    game().endless_mode = 1;
    // The level at which the scripted game is won; here it has to give 30 + 1 enemies instead.
    game().level = 30;
    check_wave(game());
    EXPECT_EQ(game().game_state, GameState::Playing);
    EXPECT_EQ(game().level, 31);
    EXPECT_EQ(game().entities.count(), 31u);
    EXPECT_EQ(game().boss_active, 0);
}

}  // namespace
}  // namespace ombrast

// The boss: entry, the five attack phases and their test, the death burst and
// the delay before the game is won.
#include <gtest/gtest.h>

#include <vector>

#include "levels/boss.hpp"
#include "levels/waves.hpp"
#include "state/angles.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

// Each test puts the boss into a known state and then steps it by calling update_boss directly,
// one call standing for one frame. State lives in the boss_ fields of the headless game, and the
// shots, particles, score and screen are read back afterwards. Shots stay where they were created
// because these calls do not move them, so launch positions can still be checked many frames
// later. Where the boss draws random numbers, a copy of the generator taken just before the update
// replays the same draws in the same order.
class BossTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    // A boss that has finished its entry and stands in the given phase.
    void set_fighting(int phase, int hp) {
        // Has to come first: activation resets height, phase, hit points and their maximum, and
        // would overwrite the values set below. For the same reason a test that wants another
        // maximum, angle or timer sets it after calling this helper.
        activate_boss(game());
        game().boss_y = 384;
        game().boss_phase = phase;
        game().boss_hp = hp;
        game().boss_attack_timer = 0;
    }

    // Returns the 1-based numbers of the frames in which the shot count changed. A ring of 76
    // shots gives one entry, just like a single shot.
    std::vector<int> volley_frames(int frames) {
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            const auto before = game().shots.count();
            update_boss(game());
            if (game().shots.count() != before) out.push_back(f);
        }
        return out;
    }

    // Angle 0 points up and angles grow clockwise, hence the minus before the cosine. The muzzle
    // lies 15 pixels from the resting centre (512, 384), so a = 90 expects a shot at (527, 384)
    // flying right.
    void expect_boss_shot(const Shot& s, ShotKind kind, int a, double speed, int damage, int lifetime) {
        EXPECT_EQ(s.kind, kind);
        EXPECT_DOUBLE_EQ(s.x, 512 + sin_deg(a) * 15);
        EXPECT_DOUBLE_EQ(s.y, 384 - cos_deg(a) * 15);
        EXPECT_DOUBLE_EQ(s.vx, sin_deg(a) * speed);
        EXPECT_DOUBLE_EQ(s.vy, -cos_deg(a) * speed);
        EXPECT_EQ(s.damage, damage);
        EXPECT_EQ(s.lifetime, lifetime);
    }

    testing::HeadlessGame game_;
};

TEST_F(BossTest, ActivationSetsUpEveryFightAlike) {
    // Leftovers of an earlier fight, which activation has to clear.
    game().boss_phase = 4;
    game().boss_angle = 77;
    game().boss_death_frames = 181;
    activate_boss(game());
    EXPECT_EQ(game().boss_active, 1);
    EXPECT_EQ(game().boss_hp, 100);
    EXPECT_EQ(game().boss_hp_max, 100);
    EXPECT_EQ(game().boss_x, 512);
    EXPECT_EQ(game().boss_y, -200);
    EXPECT_EQ(game().boss_phase, 0);
    EXPECT_EQ(game().boss_angle, 0);
    EXPECT_EQ(game().boss_death_frames, 0);
}

TEST_F(BossTest, EntryTakes146FramesAndTheFirstShotComesInTheNext) {
    activate_boss(game());
    // Set after activation, so a stale timer is certain to be there during the entry. The end of
    // the entry must zero it, or the first shot would not come in the very next frame.
    game().boss_attack_timer = 33;  // whatever an earlier fight left
    game().boss_angle = 0;
    // From -200 to 384 are 584 pixels, at 4 per frame 146 frames; frame 145 still stands at 380 in
    // phase 0.
    for (int f = 1; f <= 145; ++f) {
        update_boss(game());
        ASSERT_EQ(game().boss_y, -200 + 4 * f) << f;
        ASSERT_EQ(game().boss_phase, 0) << f;
    }
    update_boss(game());
    EXPECT_EQ(game().boss_y, 384);
    EXPECT_EQ(game().boss_phase, 1);
    EXPECT_EQ(game().boss_attack_timer, 0);
    EXPECT_TRUE(game().shots.empty());
    update_boss(game());
    EXPECT_EQ(game().shots.count(), 1u);
}

TEST_F(BossTest, HitsDuringTheEntryDoNotMoveThePhase) {
    activate_boss(game());
    // 10 of 100 lies below all the phase thresholds, and 100 frames end well before the entry
    // does, so only the entry itself can be holding the phase at 0.
    game().boss_hp = 10;
    for (int f = 0; f < 100; ++f) update_boss(game());
    EXPECT_EQ(game().boss_phase, 0);
}

TEST_F(BossTest, PhaseTestMovesOnBelowEachFifthOfTheHitPoints) {
    struct Case {
        int phase;
        int hp;
        int expected_phase;
    };
    // With a maximum of 100 the limits are 80, 60, 40 and 20, and hit points equal to a limit do
    // not move on. Phase 5 is the last and is kept even at full hit points.
    const Case cases[] = {
        {1, 80, 1}, {1, 79, 2}, {2, 60, 2}, {2, 59, 3}, {3, 40, 3},
        {3, 39, 4}, {4, 20, 4}, {4, 19, 5}, {5, 1, 5},  {5, 100, 5},
    };
    for (const Case& c : cases) {
        set_fighting(c.phase, c.hp);
        update_boss(game());
        EXPECT_EQ(game().boss_phase, c.expected_phase) << c.phase << " at " << c.hp;
    }
}

TEST_F(BossTest, PhaseThresholdsUseIntegerArithmeticOnTheMaximum) {
    set_fighting(1, 57);
    game().boss_hp_max = 73;  // 73 * 4 / 5 = 58 (58.4 truncated)
    update_boss(game());
    EXPECT_EQ(game().boss_phase, 2);
    // Exactly 58 tells the two kinds of arithmetic apart: against 58.4 it would be below the limit
    // and move on, against the truncated 58 it stays.
    set_fighting(1, 58);
    game().boss_hp_max = 73;
    update_boss(game());
    EXPECT_EQ(game().boss_phase, 1);
}

TEST_F(BossTest, ManyHitsAtOnceStillPassOnePhasePerFrame) {
    // 5 hit points are below each limit at once, yet the phase climbs by one per update and stops
    // at 5.
    set_fighting(1, 5);
    std::vector<int> phases;
    for (int f = 0; f < 6; ++f) {
        update_boss(game());
        phases.push_back(game().boss_phase);
    }
    const std::vector<int> expected = {2, 3, 4, 5, 5, 5};
    EXPECT_EQ(phases, expected);
}

TEST_F(BossTest, RapidFireShootsEveryOtherFrameInRandomDirections) {
    set_fighting(1, 100);
    platform::Random predictor = game().rng;
    const auto frames = volley_frames(10);
    const std::vector<int> expected = {1, 3, 5, 7, 9};
    EXPECT_EQ(frames, expected);
    for (const Shot& s : game().shots) {
        const int a = predictor.random_int(360);
        expect_boss_shot(s, ShotKind::EBall, a, 6, 8, 100);
    }
}

TEST_F(BossTest, HomingPhaseShootsOneMissileEverySixtyOneFrames) {
    // 70 lies between the limits 60 and 80, so the phase holds for all 125 frames.
    set_fighting(2, 70);
    platform::Random predictor = game().rng;
    const auto frames = volley_frames(125);
    const std::vector<int> expected = {1, 62, 123};
    EXPECT_EQ(frames, expected);
    int last = 0;
    for (const Shot& s : game().shots) {
        last = predictor.random_int(360);
        expect_boss_shot(s, ShotKind::YFollow, last, 15, 8, 180);
    }
    // The direction of the latest missile is also stored as the boss's own angle.
    EXPECT_EQ(game().boss_angle, last);
}

TEST_F(BossTest, SpiralTurnsFiveDegreesPerShotAndLeavesTheTimerAlone) {
    set_fighting(3, 50);
    game().boss_angle = 10;
    // An arbitrary value that must survive, since this phase fires in each frame without using the
    // timer.
    game().boss_attack_timer = 7;
    const auto frames = volley_frames(5);
    EXPECT_EQ(frames.size(), 5u);
    int a = 10;
    for (const Shot& s : game().shots) {
        // The turn comes before the shot: starting at 10, the five shots leave at 15, 20, 25, 30
        // and 35.
        a += 5;
        expect_boss_shot(s, ShotKind::EBall, a, 6, 2, 0);
    }
    EXPECT_EQ(game().boss_angle, 35);
    EXPECT_EQ(game().boss_attack_timer, 7);
}

TEST_F(BossTest, RingPhasesFire76ShotsOver300DegreesEvery101Frames) {
    struct Case {
        int phase;
        int hp;
        ShotKind kind;
    };
    const Case cases[] = {{4, 30, ShotKind::EBall}, {5, 10, ShotKind::EBallSpiral}};
    for (const Case& c : cases) {
        game().shots.clear();
        set_fighting(c.phase, c.hp);
        platform::Random predictor = game().rng;
        const int base = predictor.random_int(360);
        // Drawn after the base angle and in phase 5 only; one draw decides the sense of rotation
        // for the whole ring.
        const std::int8_t spin = (c.phase == 5) ? (predictor.random_int(1) == 1 ? 2 : -2) : 0;
        update_boss(game());
        ASSERT_EQ(game().shots.count(), 76u) << c.phase;
        EXPECT_EQ(game().boss_angle, base);
        EXPECT_EQ(game().boss_attack_timer, 100);
        int i = 0;
        for (const Shot& s : game().shots) {
            // Steps of 4 degrees: the 76th shot is at base + 75 * 4 = base + 300, leaving a gap of
            // 60 degrees. A base of 350 ends at 650, as the angles are not wrapped.
            const int a = base + 4 * i;
            expect_boss_shot(s, c.kind, a, 6, 2, 100);
            if (c.phase == 5) {
                EXPECT_EQ(s.angle, a);  // not reduced to 0..359
                EXPECT_EQ(s.spin, spin);
            } else {
                EXPECT_EQ(s.angle, 0);
                EXPECT_EQ(s.spin, 0);
            }
            ++i;
        }
        EXPECT_EQ(base + 4 * (i - 1), base + 300);
        // The timer stands at 100 after the first ring, so 100 frames count it down and the 101st
        // fires again.
        const auto later = volley_frames(101);
        const std::vector<int> expected = {101};  // the frame 102 of this fight
        EXPECT_EQ(later, expected) << c.phase;
    }
}

TEST_F(BossTest, DeathBurstsIntoSparksAroundTheRestingPlaceAndPaysOnce) {
    struct Case {
        int phase;
        int boss_y;  // killed during the entry it is still above the screen
    };
    const Case cases[] = {{3, 384}, {0, -100}};
    for (const Case& c : cases) {
        game().particles.clear();
        game().shots.clear();
        game().score = 50;
        set_fighting(c.phase, 0);
        // Overrides the resting height that set_fighting has just put in.
        game().boss_y = c.boss_y;
        platform::Random predictor = game().rng;
        update_boss(game());
        EXPECT_EQ(game().score, 150);
        EXPECT_EQ(game().boss_death_frames, 2);
        EXPECT_EQ(game().boss_active, 1);
        EXPECT_TRUE(game().shots.empty());  // a dying boss does not attack
        EXPECT_EQ(game().boss_y, c.boss_y);
        ASSERT_EQ(game().particles.count(), 360u);
        for (const Particle& p : game().particles) {
            // Three draws per spark, in the order radius, angle, quad; swapping them would shift
            // each later value. The upper bound is included, so the quad runs from 1 to 5.
            const int r = predictor.random_int(150);
            const int a = predictor.random_int(360);
            const int quad = predictor.random_int(4) + 1;
            ASSERT_DOUBLE_EQ(p.x, 512 + sin_deg(a) * r);
            // The burst is centred on 384 even when the boss died at -100, so it can be seen on
            // the screen.
            ASSERT_DOUBLE_EQ(p.y, 384 - cos_deg(a) * r);
            ASSERT_DOUBLE_EQ(p.vx, sin_deg(a) * 4);
            ASSERT_DOUBLE_EQ(p.vy, -cos_deg(a) * 4);
            ASSERT_EQ(p.quad, quad);
            ASSERT_EQ(p.fade_step, 2);
        }
        // Later frames of the delay neither burst again nor pay again.
        update_boss(game());
        EXPECT_EQ(game().particles.count(), 360u);
        EXPECT_EQ(game().score, 150);
    }
}

TEST_F(BossTest, BossLeavesOneHundredEightyFramesAfterItsDeathAndTheGameIsWon) {
    game().level = 30;  // the boss wave has been spawned
    game().game_state = GameState::Playing;
    set_fighting(5, 0);
    update_boss(game());  // the frame of the death
    // With the frame of the death before the loop and the last update after it, 1 + 178 + 1 makes
    // 180 updates. check_wave runs before each update to show that the game is not won while the
    // boss is still active.
    for (int f = 1; f <= 178; ++f) {
        check_wave(game());
        ASSERT_EQ(game().game_state, GameState::Playing) << f;
        update_boss(game());
        ASSERT_EQ(game().boss_active, 1) << f;
    }
    update_boss(game());  // the 179th frame after the death
    EXPECT_EQ(game().boss_active, 0);
    EXPECT_TRUE(game().shots.empty());
    check_wave(game());
    EXPECT_EQ(game().game_state, GameState::Highscores);
    EXPECT_EQ(game().result_title, "Gewonnen");
    // Inactive, it does nothing at all any more.
    const int death_frames = game().boss_death_frames;
    update_boss(game());
    EXPECT_EQ(game().boss_death_frames, death_frames);
}

TEST_F(BossTest, SecondFightRunsItsFullCourseLikeTheFirst) {
    for (int fight = 0; fight < 2; ++fight) {
        activate_boss(game());
        int frames = 0;
        // The bound of 1000 turns a boss that never arrives into a failed expectation instead of
        // an endless loop.
        while (game().boss_phase == 0 && frames < 1000) {
            update_boss(game());
            ++frames;
        }
        EXPECT_EQ(frames, 146) << fight;
        game().boss_hp = 0;
        frames = 0;
        while (game().boss_active == 1 && frames < 1000) {
            update_boss(game());
            ++frames;
        }
        EXPECT_EQ(frames, 180) << fight;
    }
    // Two fights at 100 points each: the second death pays again, and neither pays twice.
    EXPECT_EQ(game().score, 200);
}

TEST_F(BossTest, HealthBarIsThreeHundredPixelsOfRedWithTheHitPointsInGreen) {
    struct Case {
        int hp;
        int hp_max;
        int green_width;
    };
    // Integer division, remainder dropped: 50 * 300 / 73 = 205.
    const Case cases[] = {{100, 100, 300}, {99, 100, 297}, {50, 100, 150}, {1, 100, 3}, {50, 73, 205}};
    constexpr platform::Color red = 0x0000ff, green = 0x00ff00;
    for (const Case& c : cases) {
        set_fighting(2, c.hp);
        game().boss_hp_max = c.hp_max;
        game().boss_attack_timer = 50;  // nothing fired over the bar
        game().screen.clear(0);
        game().screen.quad_begin();
        update_boss(game());
        game().screen.quad_end();
        // The bar starts 150 pixels left of the centre and 160 below it, covering x from 362 to
        // 661 and y from 544 to 563.
        const int left = 512 - 150, top = 384 + 160;
        EXPECT_EQ(game().screen.pixel(left, top), green) << c.hp;
        // The last green column: 1 of 100 hit points gives 3 pixels, 362 to 364, and red begins at
        // 365.
        EXPECT_EQ(game().screen.pixel(left + c.green_width - 1, top + 19), green) << c.hp;
        if (c.green_width < 300) {
            EXPECT_EQ(game().screen.pixel(left + c.green_width, top), red) << c.hp;
        }
        EXPECT_EQ(game().screen.pixel(left + 299, top + 19), c.green_width == 300 ? green : red) << c.hp;
        // The pixels just outside each edge must still be black, which pins the bar to exactly 300
        // by 20.
        EXPECT_EQ(game().screen.pixel(left + 300, top), 0u) << c.hp;
        EXPECT_EQ(game().screen.pixel(left - 1, top), 0u) << c.hp;
        EXPECT_EQ(game().screen.pixel(left, top + 20), 0u) << c.hp;
        EXPECT_EQ(game().screen.pixel(left, top - 1), 0u) << c.hp;
    }
}

}  // namespace
}  // namespace ombrast

// Sparks: the particle step, trail sparks, hit bursts and the disc's rings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/facade/screen_internal.hpp"
#include "state/angles.hpp"
#include "test_support.hpp"
#include "weapons/particles.hpp"

namespace ombrast {
namespace {

// Fixture that gives each test its own headless game. The tests fill the game's particle list by
// hand or through the emit functions, run update_particles where movement, fading or drawing
// matters, and then read back the list, the random generator's state or the recorded draws.
class ParticlesTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }
    testing::HeadlessGame game_;
};

TEST_F(ParticlesTest, ASparkLivesUntilItsFadePasses255) {
    struct Case {
        int fade;
        int fade_step;
        int steps;  // drawn this often, removed at the end of the last
    };
    // A spark goes once its fade exceeds 255; exactly 255 still stays. With step 0 the default of
    // 6 applies: 42 steps reach 252, the 43rd reaches 258. With step 2 the 128th reaches 256, and
    // from 100 the 26th does (100 + 156).
    const Case cases[] = {{0, 0, 43}, {0, 6, 43}, {0, 2, 128}, {100, 0, 26}, {250, 0, 1}, {255, 1, 1}};
    for (const Case& c : cases) {
        game().particles.clear();
        Particle& p = game().particles.add();
        p.fade = c.fade;
        p.fade_step = static_cast<std::int8_t>(c.fade_step);
        int steps = 0;
        // The cap of 1000 turns a spark that is never removed into a failed count instead of an
        // endless loop.
        while (!game().particles.empty() && steps < 1000) {
            update_particles(game());
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << "fade " << c.fade << " step " << c.fade_step;
    }
}

TEST_F(ParticlesTest, TheDefaultFadeStepIsWrittenIntoTheRecordAndTheSparkDrifts) {
    Particle& p = game().particles.add();
    p.x = 10;
    p.y = 20;
    p.vx = 1.5;
    p.vy = -2;
    update_particles(game());
    // A step of 0 stands for the default; the update stores 6 in the record and already applies it
    // in the same step, so fade goes from 0 to 6.
    EXPECT_EQ(p.fade_step, 6);
    EXPECT_EQ(p.fade, 6);
    EXPECT_DOUBLE_EQ(p.x, 11.5);
    EXPECT_DOUBLE_EQ(p.y, 18);
}

TEST_F(ParticlesTest, RemovingSparksDuringTheWalkKeepsTheRestInOrder) {
    for (int i = 0; i < 5; ++i) {
        Particle& p = game().particles.add();
        p.quad = i + 1;                     // tells the sparks apart
        // Indices 0, 2 and 4 (quads 1, 3 and 5) pass 255 in this step, so the first, a middle and
        // the last entry are all removed during one walk.
        p.fade = (i % 2 == 0) ? 255 : 0;  // every other one leaves in this step
        p.vx = 1;
    }
    update_particles(game());
    std::vector<int> left;
    for (const Particle& p : game().particles) {
        left.push_back(p.quad);
        // Exactly one move each: a survivor skipped after a removal would still be at 0, one
        // visited twice at 2.
        EXPECT_DOUBLE_EQ(p.x, 1);
    }
    EXPECT_EQ(left, (std::vector<int>{2, 4}));
    // and the next spark joins at the end
    game().particles.add().quad = 9;
    left.clear();
    for (const Particle& p : game().particles) left.push_back(p.quad);
    EXPECT_EQ(left, (std::vector<int>{2, 4, 9}));
}

// The step draws every spark after its move, at the rounded corner and with
// alpha 255 - fade, in list order: more sparks than one batch of draws holds,
// runs of one quad and alpha and single ones, ties at halves, some off the
// screen.
TEST_F(ParticlesTest, EverySparkIsDrawnWhereItMovedInListOrder) {
    platform::Screen& screen = *game_.screen;
    for (int q = 1; q <= 5; ++q) {
        screen.sprite_create(q, 6 + q, 10, true);  // the drawn width tells the quads apart
        screen.quad_create(q, q);
    }
    struct Drawn {
        int x, y, width, alpha;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> expected;
    for (int i = 0; i < 700; ++i) {
        Particle& p = game().particles.add();
        // Runs of 40 share a quad, and every 97th spark breaks out of its run: i = 97 gets quad 5
        // between neighbours with quad 3.
        p.quad = 1 + (i / 40 + (i % 97 == 0 ? 2 : 0)) % 5;
        // The quarter offsets plus vx make x end in .5 for every fourth spark, which exercises the
        // rounding of ties; the range also reaches past the left edge.
        p.x = -30 + (i * 37) % 1100 + (i % 4) * 0.25;
        p.y = -15 + (i * 53) % 800 - (i % 3) * 0.5;
        p.vx = 0.25;
        p.vy = -0.5;
        // Fade tops out at 220 (i = 699), so even after the default step of 6 no spark is removed
        // and all 700 must be drawn.
        p.fade = (i / 60) * 20;
        // Worked out before the update: the position is the one after the move, but the alpha uses
        // the fade from before this step's increase.
        expected.push_back({nearest(p.x + 0.25), nearest(p.y - 0.5), 6 + p.quad, 255 - p.fade});
    }
    platform::DrawList list;
    screen.internals().recording = &list;
    update_particles(game());
    // The list is local while the screen belongs to the fixture, so the pointer must be cleared
    // before the list goes out of scope.
    screen.internals().recording = nullptr;
    std::vector<Drawn> drawn;
    for (const platform::DrawCommand& c : list.commands) drawn.push_back({c.dst.x, c.dst.y, c.dst.w, c.alpha});
    EXPECT_EQ(drawn, expected);
}

TEST_F(ParticlesTest, ATrailSparkDrawsRadiusAngleThenXAndYJitterInThisOrder) {
    Shot shot;
    shot.x = 100;
    shot.y = 200;
    shot.vx = 10;
    shot.vy = -5;
    shot.fade = 40;
    // A copy of the generator replays the draws the emitter is about to make, so it has to be
    // taken before the call, and the four draws below must keep their order and bounds.
    platform::Random copy = game().rng;
    const int r = copy.random_int(7);
    const int a = copy.random_int(360);
    const int jx = copy.random_int(20);
    const int jy = copy.random_int(20);
    emit_trail_spark(game(), shot, spark_red);
    ASSERT_EQ(game().particles.count(), 1u);
    const Particle& p = *game().particles.first();
    EXPECT_EQ(p.quad, spark_red);
    EXPECT_EQ(p.fade, 40);  // as faint as its shot
    EXPECT_EQ(p.fade_step, 0);
    EXPECT_DOUBLE_EQ(p.x, 100 + r * cos_deg(a));
    EXPECT_DOUBLE_EQ(p.y, 200 + r * sin_deg(a));
    // The spark drifts against its shot at a fifth of its speed (10 gives -2, -5 gives 1), plus a
    // jitter in tenths that is zero when the draw is 10.
    EXPECT_DOUBLE_EQ(p.vx, -2 + (jx - 10) / 10.0);
    EXPECT_DOUBLE_EQ(p.vy, 1 + (jy - 10) / 10.0);
    // Equal states show that the emitter made no draws beyond these four.
    EXPECT_EQ(game().rng.state(), copy.state());
}

TEST_F(ParticlesTest, AHitBurstIsFortySparksFromOnePointDrawingAngleThenSpeed) {
    platform::Random copy = game().rng;
    emit_hit_burst(game(), 300, 250, spark_yellow);
    ASSERT_EQ(game().particles.count(), 40u);
    // The copy advances by two draws per spark, so this also pins the order in which the sparks
    // enter the list.
    for (const Particle& p : game().particles) {
        const int a = copy.random_int(360);
        const double s = copy.random_int(50) / 10.0;
        EXPECT_DOUBLE_EQ(p.x, 300);
        EXPECT_DOUBLE_EQ(p.y, 250);
        EXPECT_DOUBLE_EQ(p.vx, cos_deg(a) * s);
        EXPECT_DOUBLE_EQ(p.vy, sin_deg(a) * s);
        EXPECT_EQ(p.quad, spark_yellow);
        EXPECT_EQ(p.fade, 0);
        EXPECT_EQ(p.fade_step, 0);
    }
    EXPECT_EQ(game().rng.state(), copy.state());
}

TEST_F(ParticlesTest, TheRingExplosionIsFourRingsOf6_19_31And44SparksWithoutRandomDraws) {
    const auto state = game().rng.state();
    emit_ring_explosion(game(), 400, 300);
    EXPECT_EQ(game().rng.state(), state);
    ASSERT_EQ(game().particles.count(), 100u);
    struct Ring {
        int count;
        double radius;
        int quad;
    };
    const Ring rings[] = {{6, 5, spark_yellow}, {19, 15, spark_red}, {31, 25, spark_blue}, {44, 35, spark_white}};
    // One iterator runs on through all four rings, inner to outer; the count of 100 asserted above
    // keeps it within the list.
    auto it = game().particles.begin();
    for (const Ring& ring : rings) {
        for (int i = 1; i <= ring.count; ++i, ++it) {
            const Particle& p = *it;
            EXPECT_EQ(p.quad, ring.quad);
            const double dx = p.x - 400, dy = p.y - 300;
            EXPECT_NEAR(std::hypot(dx, dy), ring.radius, 1e-9);
            EXPECT_NEAR(std::hypot(p.vx, p.vy), 1.0, 1e-12);  // outwards at one pixel per frame
            // The unit velocity times the radius gives back the offset from the centre, so each
            // spark flies straight outwards.
            EXPECT_NEAR(p.vx * ring.radius, dx, 1e-9);
            EXPECT_NEAR(p.vy * ring.radius, dy, 1e-9);
            // Exact angles: spark i sits at 360 / n * i degrees.
            const double a = 360.0 / ring.count * i / 57.29577951308232;
            // Angles count from straight up, hence the sine for x: in the ring of 6, spark 1 sits
            // at 60 degrees and vx is about 0.866.
            EXPECT_NEAR(p.vx, std::sin(a), 1e-12);
            if (i == ring.count) {  // the last one straight above
                EXPECT_NEAR(p.x, 400, 1e-9);
                EXPECT_NEAR(p.y, 300 - ring.radius, 1e-9);
            }
        }
    }
}

}  // namespace
}  // namespace ombrast

namespace ombrast {
namespace {

// "weniger Blitzen": a white spark shows at a third of its brightness, any
// other colour as ever, and every spark moves and fades as ever.
TEST(ReducedFlashing, DimsOnlyTheWhiteSparksAndOnlyOnScreen) {
    const auto dir = testing::make_temp_dir("flash");
    struct Shown {
        int white, red;
        std::vector<Particle> after;
    };
    // Plays the same single step with the setting off or on, so that any difference between the
    // two results comes from the setting alone.
    const auto run = [&](bool reduce) {
        testing::HeadlessGame game(dir);
        game->settings.reduce_flashing = reduce;
        testing::load_marked_quad(*game, dir, spark_white, 8, 0xffffff, true);
        testing::load_marked_quad(*game, dir, spark_red, 8, 0x0000ff, true);
        for (const auto& [quad, x] : {std::pair{spark_white, 100}, std::pair{spark_red, 300}}) {
            Particle& p = game->particles.add();
            p.quad = quad;
            p.x = x;
            p.y = 100;
            p.vx = 1;
        }
        game->screen.clear(0);
        game->screen.quad_begin();
        update_particles(*game);
        game->screen.quad_end();
        // The low byte is full in both 0xffffff and 0x0000ff, so one mask measures both sparks.
        // The sample points lie a few pixels inside the sparks, which have moved to x = 101 and
        // 301.
        Shown shown{static_cast<int>(game->screen.pixel(103, 103) & 0xff),
                    static_cast<int>(game->screen.pixel(303, 103) & 0xff), {}};
        // Copied out because the game and its list end with this call.
        for (const Particle& p : game->particles) shown.after.push_back(p);
        return shown;
    };
    const Shown plain = run(false);
    const Shown reduced = run(true);
    EXPECT_GT(plain.white, 240);
    // A full 255 would become 85; the tolerance of 3 leaves room for rounding in the blend.
    EXPECT_NEAR(reduced.white, plain.white / 3, 3);
    EXPECT_EQ(reduced.red, plain.red);
    // Must hold before the loop, which indexes both lists by the same i.
    ASSERT_EQ(reduced.after.size(), plain.after.size());
    for (std::size_t i = 0; i < plain.after.size(); ++i) {
        EXPECT_EQ(reduced.after[i].x, plain.after[i].x);
        EXPECT_EQ(reduced.after[i].fade, plain.after[i].fade);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

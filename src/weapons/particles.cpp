// Sparks: the particle step and the emitters of shots and discs.
#include "weapons/particles.hpp"

#include <array>
#include <cmath>

#include "platform/base/portable_math.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

constexpr int default_fade_step = 6;   // 43 frames from alpha 255 to removal
constexpr int trail_scatter = 7;       // pixels around the shot
constexpr int hit_burst_sparks = 40;
constexpr double degrees_per_radian = 57.29577951308232;

// Ring k = 1..4 of a disc's explosion: radius 10k - 5, yellow, red, blue, white.
constexpr std::array<int, 4> ring_quads{spark_yellow, spark_red, spark_blue, spark_white};

// Sparks on a ring of radius r: r * 2 * pi / 5 in single precision, halves away from 0.
int ring_spark_count(int r) {
    const float n = static_cast<float>(r) * 2.0f * 3.1415927f / 5.0f;
    return round_half_away(n);
}

// -1.0 .. +1.0 in steps of 0.1.
double jitter(Game& game) { return (game.random_int(20) - 10) / 10.0; }

}  // namespace

void update_particles(Game& game) {
    platform::Screen& screen = game.screen;
    // Drawn a batch at a time, in the list's order: a call per spark cost
    // more than moving it.
    std::array<platform::QuadDraw, 256> batch;
    std::size_t batched = 0;
    // "weniger Blitzen": the white sparks, the brightest, at a third of their
    // alpha; drawing only, the sparks live and move as ever.
    const int white_divisor = game.settings.reduce_flashing ? reduced_flash_divisor : 1;
    // Inlined into the walk, which GCC would otherwise call per spark.
    game.particles.sweep([&](Particle& p) __attribute__((always_inline)) {
        if (p.fade_step == 0) p.fade_step = default_fade_step;
        p.x += p.vx;
        p.y += p.vy;
        const Rounded at = nearest(p.x, p.y);
        const int alpha = 255 - p.fade;
        batch[batched] = {p.quad, at.x, at.y, p.quad == spark_white ? alpha / white_divisor : alpha};
        if (++batched == batch.size()) {
            screen.quads_draw_alpha(batch);
            batched = 0;
        }
        p.fade += p.fade_step;
        return p.fade <= 255;
    });
    screen.quads_draw_alpha(std::span(batch).first(batched));
}

void emit_trail_spark(Game& game, const Shot& shot, int quad) {
    const int r = game.random_int(trail_scatter);
    const int a = game.random_int(360);
    Particle& p = game.particles.add();
    p.fade = shot.fade;  // a translucent shot leaves translucent sparks
    p.quad = quad;
    p.x = shot.x + r * cos_deg(a);
    p.y = shot.y + r * sin_deg(a);
    // A fifth of the shot's velocity backwards plus a jitter per axis, x drawn first.
    const double jitter_x = jitter(game);
    p.vx = -shot.vx / 5 + jitter_x;
    const double jitter_y = jitter(game);
    p.vy = -shot.vy / 5 + jitter_y;
}

void emit_hit_burst(Game& game, double x, double y, int quad) {
    for (int i = 1; i <= hit_burst_sparks; ++i) {
        const int a = game.random_int(360);
        const double s = game.random_int(50) / 10.0;  // 0.0 .. 5.0 pixels per frame
        Particle& p = game.particles.add();
        p.x = x;
        p.y = y;
        p.vx = cos_deg(a) * s;
        p.vy = sin_deg(a) * s;
        p.quad = quad;
    }
}

void emit_ring_explosion(Game& game, double x, double y) {
    game.sounds.add(Sound::RingExplosion, x);
    for (int k = 1; k <= 4; ++k) {
        const int r = 10 * k - 5;
        const int n = ring_spark_count(r);
        for (int i = 1; i <= n; ++i) {
            // Exact angles, not the tables: the last spark sits straight above at 360.
            const double a = (360.0 / n) * i / degrees_per_radian;
            const double s = platform::math::sin(a);
            const double c = platform::math::cos(a);
            Particle& p = game.particles.add();
            p.x = x + s * r;
            p.y = y - c * r;
            p.vx = s;
            p.vy = -c;
            p.quad = ring_quads[k - 1];
        }
    }
}

}  // namespace ombrast

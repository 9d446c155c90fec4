// The shot step: every projectile is drawn, trails a spark, moves, is slowed to
// the speed limit, ages, fades and is tested against its targets.
#include "weapons/shots.hpp"

#include <cmath>

#include "state/angles.hpp"
#include "state/assets.hpp"
#include "weapons/hostile_shots.hpp"
#include "weapons/particles.hpp"

namespace ombrast {
namespace {

constexpr int speed_limit = 15;          // pixels per frame, on the rounded speed
constexpr int fade_per_frame = 10;       // once the lifetime is over
constexpr int held_ball_fade = 100;      // a held ball is drawn at alpha 155
constexpr int boss_hit_distance = shot_radius + 30;  // boss radius 30

void energy_ball_step(Game& game, Shot& shot) {
    shot.friendly = 1;
    game.screen.quad_draw_alpha(quad::energy_ball, nearest(shot.x - shot_radius), nearest(shot.y - shot_radius),
                                255 - shot.fade);
    if (shot.active == 0) shot.fade = held_ball_fade;
    // The first step in which the player no longer holds it lets it fly.
    if (game.held_ball != &shot && shot.active == 0) {
        shot.active = 1;
        shot.fade = 0;
        game.sounds.add(Sound::BallRelease, shot.x);
    }
}

void limit_speed(Shot& shot) {
    const int s = nearest(std::sqrt(shot.vx * shot.vx + shot.vy * shot.vy));
    if (s <= speed_limit) return;
    const double factor = static_cast<double>(s) / speed_limit;
    shot.vx /= factor;
    shot.vy /= factor;
}

void age_and_fade(const Game& game, Shot& shot) {
    if (game.held_ball != &shot && shot.active == 1) shot.age += 1;
    if (shot.age > shot.lifetime) shot.fade += fade_per_frame;
}

bool in_reach(const Shot& shot, const Entity& e) {
    return distance(shot.x, shot.y, e.x, e.y) < shot_radius + e.radius;
}

// A held ball that touches an active entity vanishes without striking it.
bool held_ball_touches(Game& game, const Shot& shot) {
    for (const Entity& e : game.entities) {
        if (e.active != 0 && in_reach(shot, e)) return true;
    }
    return false;
}

// Discs and drones pop; everything bigger bangs.
Sound destroyed_sound(EntityKind kind) {
    return (kind == EntityKind::Scheibe || kind == EntityKind::Drohne) ? Sound::Pop : Sound::Bang;
}

// One ball strikes every active entity in reach, and the boss, in the same frame.
bool strike_targets(Game& game, const Shot& shot) {
    bool hit = false;
    for (Entity& e : game.entities) {
        if (e.active == 0 || !in_reach(shot, e)) continue;
        hit = true;
        if (e.shielded == 0) {
            e.hits += 1;
            e.hit = 1;
            game.sounds.add(Sound::BallStrike, shot.x);
            // Heard as the blow lands; the enemy shows it from the next frame on.
            if (e.hits == traits(e.kind).hit_limit) game.sounds.add(destroyed_sound(e.kind), e.x);
        } else {
            e.shield_flash = 255;
            game.sounds.add(Sound::ShieldBlock, shot.x);
        }
    }
    if (game.boss_active == 1 && game.boss_hp > 0 &&
        distance(shot.x, shot.y, game.boss_x, game.boss_y) < boss_hit_distance) {
        game.boss_hp -= 1;
        hit = true;
        game.sounds.add(Sound::BallStrike, shot.x);
    }
    return hit;
}

struct HitResult {
    bool hit = false;     // burst and remove
    bool vanish = false;  // remove silently
};

HitResult hit_tests(Game& game, const Shot& shot) {
    HitResult r;
    if (shot.active == 0 && shot.friendly == 1) r.vanish = held_ball_touches(game, shot);
    else if (shot.active == 1 && shot.friendly == 1) r.hit = strike_targets(game, shot);
    else if (shot.active == 1 && shot.friendly == 0) r.hit = player_hit_test(game, shot);
    return r;
}

void remove_current_shot(Game& game, const Shot& shot) {
    if (game.held_ball == &shot) game.held_ball = nullptr;  // never leave it dangling
    game.shots.remove_current();
}

void step_shot(Game& game, Shot& shot) {
    if (shot.lifetime == 0) shot.lifetime = default_lifetime;
    if (shot.kind == ShotKind::EnergyBall) energy_ball_step(game, shot);
    else hostile_kind_step(game, shot);
    const int spark = spark_quad(shot.kind);
    emit_trail_spark(game, shot, spark);
    shot.x += shot.vx;
    shot.y += shot.vy;
    limit_speed(shot);
    age_and_fade(game, shot);
    const HitResult r = hit_tests(game, shot);
    if (shot.fade > 255 || r.hit) {
        if (r.hit) emit_hit_burst(game, shot.x, shot.y, spark);
        remove_current_shot(game, shot);
    } else if (r.vanish) {
        remove_current_shot(game, shot);
    }
}

}  // namespace

int spark_quad(ShotKind kind) {
    switch (kind) {
        case ShotKind::EnergyBall: return spark_blue;
        case ShotKind::EBall: return spark_red;
        case ShotKind::GBall: return spark_green;
        case ShotKind::LaserY: return spark_yellow;
        case ShotKind::YFollow: return spark_yellow;
        case ShotKind::EBallSpiral: return spark_red;
    }
    return spark_red;
}

void update_shots(Game& game) {
    auto& list = game.shots;
    list.reset();
    while (Shot* shot = list.next()) step_shot(game, *shot);
}

}  // namespace ombrast

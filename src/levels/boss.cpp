// The boss of the last scripted wave: comes down to the arena centre, attacks
// in five phases that follow one another as its hit points fall, and bursts
// into 360 sparks. It lives in the boss_* members of Game, not in the entity list.
#include "levels/boss.hpp"

#include "enemies/entity_update.hpp"
#include "state/angles.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr int boss_start_hp = 100;
constexpr int boss_start_y = -200;
constexpr int rest_x = 512, rest_y = 384;  // where the boss stands after its entry
constexpr int entry_step = 4;              // pixels per frame
constexpr int boss_half = 150;             // the 300x300 image is centred on the boss
constexpr int bar_offset = 160;            // health bar below the centre, pixels
constexpr int bar_width = 300, bar_height = 20;
constexpr Color bar_red = 0x0000ff, bar_green = 0x00ff00;
constexpr int death_score = 100;
constexpr int burst_sparks = 360;
constexpr int death_delay = 180;           // frames from the death to the boss's removal
constexpr int ring_step = 4, ring_span = 300;  // 76 shots, a gap of 60 degrees

// A hostile shot 15 pixels out from the boss's centre in its direction of
// flight. Silent: each attack makes its own sound, once per volley.
Shot& boss_shot(Game& game, ShotKind kind, int a, double speed, int damage) {
    const double s = sin_deg(a);
    const double c = cos_deg(a);
    return add_hostile_shot(game, kind, game.boss_x + s * 15.0, game.boss_y - c * 15.0, s * speed, -c * speed, damage);
}

// Sparks around the resting place, whatever boss_y is.
void death_burst(Game& game) {
    for (int i = 0; i < burst_sparks; ++i) {
        const int r = game.random_int(150);
        const int a = game.random_int(360);
        const int c = game.random_int(4) + 1;
        Particle& p = game.particles.add();
        p.x = rest_x + sin_deg(a) * r;
        p.y = rest_y - cos_deg(a) * r;
        p.vx = sin_deg(a) * 4.0;
        p.vy = -cos_deg(a) * 4.0;
        p.quad = c;
        p.fade_step = 2;
    }
}

void draw_boss(Game& game) {
    platform::Screen& screen = game.screen;
    const int left = game.boss_x - boss_half;
    screen.sprite_draw_transparent(sprite::boss, left, game.boss_y - boss_half);
    screen.quad_end();
    screen.draw_begin(platform::target_screen);
    const int bar_y = game.boss_y + bar_offset;
    screen.draw_box(left, bar_y, bar_width, bar_height, bar_red);
    if (game.boss_hp_max > 0) {
        screen.draw_box(left, bar_y, game.boss_hp * bar_width / game.boss_hp_max, bar_height, bar_green);
    }
    screen.draw_end();
    screen.quad_begin();
}

void enter(Game& game) {
    if (game.boss_y >= rest_y) return;
    game.boss_y += entry_step;
    if (game.boss_y >= rest_y) {
        game.boss_y = rest_y;
        game.boss_phase = 1;
        game.sounds.add(Sound::BossPhase, game.boss_x);
        game.boss_angle = 0;
        game.boss_attack_timer = 0;
    }
}

// True when the attack is due; otherwise the timer counts down.
bool attack_due(Game& game) {
    if (game.boss_attack_timer == 0) return true;
    game.boss_attack_timer -= 1;
    return false;
}

void rapid_fire(Game& game) {
    if (!attack_due(game)) return;
    const int a = game.random_int(360);
    boss_shot(game, ShotKind::EBall, a, 6.0, 8).lifetime = 100;
    game.sounds.add(Sound::BossShot, game.boss_x);
    game.boss_attack_timer = 1;
}

void homing(Game& game) {
    if (!attack_due(game)) return;
    game.boss_angle = game.random_int(360);
    boss_shot(game, ShotKind::YFollow, game.boss_angle, 15.0, 8).lifetime = 180;
    game.sounds.add(Sound::Missile, game.boss_x);
    game.boss_attack_timer = 60;
}

void spiral(Game& game) {
    game.boss_angle += 5;
    boss_shot(game, ShotKind::EBall, game.boss_angle, 6.0, 2);
    game.sounds.add(Sound::BossShot, game.boss_x);
}

void ring(Game& game) {
    if (!attack_due(game)) return;
    game.boss_angle = game.random_int(360);
    for (int i = 0; i <= ring_span; i += ring_step) {
        boss_shot(game, ShotKind::EBall, game.boss_angle + i, 6.0, 2).lifetime = 100;
    }
    game.boss_attack_timer = 100;
    game.sounds.add(Sound::BossRing, game.boss_x);
}

void spinning_ring(Game& game) {
    if (!attack_due(game)) return;
    game.boss_angle = game.random_int(360);
    const std::int8_t spin = game.random_int(1) == 1 ? 2 : -2;
    for (int i = 0; i <= ring_span; i += ring_step) {
        const int a = game.boss_angle + i;
        Shot& shot = boss_shot(game, ShotKind::EBallSpiral, a, 6.0, 2);
        shot.lifetime = 100;
        shot.angle = a;
        shot.spin = spin;
    }
    game.boss_attack_timer = 100;
    game.sounds.add(Sound::BossRing, game.boss_x);
}

void attack(Game& game) {
    switch (game.boss_phase) {
        case 1: rapid_fire(game); break;
        case 2: homing(game); break;
        case 3: spiral(game); break;
        case 4: ring(game); break;
        case 5: spinning_ring(game); break;
        default: return;
    }
    // One phase per frame at most, however many thresholds a volley of hits passed.
    if (game.boss_hp < game.boss_hp_max * (5 - game.boss_phase) / 5) {
        game.boss_phase += 1;
        game.sounds.add(Sound::BossPhase, game.boss_x);
    }
}

}  // namespace

void activate_boss(Game& game) {
    game.boss_active = 1;
    game.boss_hp = boss_start_hp;
    game.boss_x = rest_x;
    game.boss_y = boss_start_y;
    game.boss_phase = 0;
    game.boss_hp_max = game.boss_hp;
    game.boss_angle = 0;
    game.boss_death_frames = 0;
    game.sounds.add(Sound::BossArrive, game.boss_x);
}

void update_boss(Game& game) {
    if (game.boss_active != 1) return;
    if (game.boss_hp == 0 && game.boss_death_frames == 0) {
        game.boss_death_frames = 1;
        game.score += death_score;
        death_burst(game);
        game.sounds.add(Sound::BossDeath, game.boss_x);
    }
    if (game.boss_death_frames != 0) {
        game.boss_death_frames += 1;
        if (game.boss_death_frames > death_delay) game.boss_active = 0;
        return;
    }
    draw_boss(game);
    if (game.boss_phase == 0) {
        enter(game);
    } else {
        attack(game);
    }
}

}  // namespace ombrast

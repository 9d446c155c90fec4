// The enemies' and the boss's projectiles inside the shot step, and the player hit test.
#include "weapons/hostile_shots.hpp"

#include <cmath>

#include "state/angles.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr double spiral_centre_x = 512, spiral_centre_y = 384;  // where the boss stands
constexpr double spiral_widening = 6;  // pixels farther out per frame

void draw_shot(Game& game, int quad, const Shot& shot) {
    game.screen.quad_draw_alpha(quad, nearest(shot.x - shot_radius), nearest(shot.y - shot_radius), 255 - shot.fade);
}

// About one pixel per frame per frame towards the player; the speed limit of
// the shot step keeps it near 15 pixels per frame.
void home_on_player(const Game& game, Shot& shot) {
    const double px = game.input.mouse_x();
    const double py = game.input.mouse_y();
    const int d = nearest(distance(shot.x, shot.y, px, py));
    if (d <= 0) return;  // on the player: no direction this frame
    shot.vx += (px - shot.x) / d;
    shot.vy += (py - shot.y) / d;
}

// Turns spin degrees about the screen centre and moves 6 pixels outwards.
void spiral(Shot& shot) {
    shot.angle += shot.spin;
    shot.vx = 0;
    shot.vy = 0;
    const int r = nearest(distance(shot.x, shot.y, spiral_centre_x, spiral_centre_y) + spiral_widening);
    shot.x = spiral_centre_x + sin_deg(shot.angle) * r;
    shot.y = spiral_centre_y - cos_deg(shot.angle) * r;
}

}  // namespace

void hostile_kind_step(Game& game, Shot& shot) {
    shot.active = 1;
    shot.friendly = 0;
    switch (shot.kind) {
        case ShotKind::EBall: draw_shot(game, quad::eball, shot); break;
        case ShotKind::GBall: draw_shot(game, quad::gball, shot); break;
        case ShotKind::LaserY:
            // Every laser shares the quad, so its rotation is set for each one.
            game.screen.quad_rotate(quad::laser, shot.angle, false);
            draw_shot(game, quad::laser, shot);
            break;
        case ShotKind::YFollow:
            draw_shot(game, quad::homing, shot);
            home_on_player(game, shot);
            break;
        case ShotKind::EBallSpiral:
            draw_shot(game, quad::eball, shot);
            spiral(shot);
            break;
        case ShotKind::EnergyBall: break;  // not hostile; the shot step handles it
    }
}

bool player_hit_test(Game& game, const Shot& shot) {
    const double d = distance(shot.x, shot.y, game.input.mouse_x(), game.input.mouse_y());
    if (!(d < player_hit_distance)) return false;
    // No protection after a hit: every shot that arrives takes its own damage.
    game.life -= shot.damage;
    game.sounds.add(Sound::PlayerHit, game.input.mouse_x());
    return true;
}

}  // namespace ombrast

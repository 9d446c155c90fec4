// Enemies that aim by turning their body: the machine-gun bot, the spinning
// shooter, the twin missile launcher and the hunter ship.
#include <cmath>

#include "enemies/behaviours.hpp"
#include "enemies/entity_update.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

constexpr int mgbot_body = 17, mgbot_flash = 18;
constexpr int shooter_body = 27, shooter_flash = 28;
constexpr int double_body = 29, double_flash = 30;
constexpr int hunter_body = 25, hunter_flash = 26;

constexpr int mgbot_burst_last = 10;     // counter after the 11th laser of a burst
constexpr int mgbot_shot_pause = 10;     // frames between two lasers of a burst
constexpr int mgbot_burst_pause = 120;   // frames after the last laser of a burst
constexpr int turret_turn_limit = 3;     // degrees per frame
constexpr double hunter_turn_rate = 2.0; // degrees per frame
constexpr double hunter_speed = 5.0;     // pixels per frame
constexpr double hunter_far = 300.0;     // beyond this it always steers back, pixels
constexpr int hunter_follow_cone = 45;   // degrees, exclusive
constexpr int hunter_fire_cone = 25;     // degrees, exclusive
constexpr int hunter_fire_pause = 20;    // frames

// Alternates muzzles: an even counter fires from the right (clockwise) side.
void fire_mgbot_laser(Game& game, const Entity& e) {
    const auto [fx, fy] = heading(e.angle);
    const auto [sx, sy] = heading(e.angle + 90);
    const double side = (e.counter % 2 == 0) ? 20.0 : -20.0;
    const double x = e.x + 20.0 * fx + side * sx;
    const double y = e.y + 20.0 * fy + side * sy;
    Shot& shot = fire_shot(game, ShotKind::LaserY, x, y, 8.0 * fx, 8.0 * fy, 3);
    shot.angle = e.angle;
}

}  // namespace

void update_mgbot(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::MGBot);
    e.radius = t.radius;
    if (e.hits < t.hit_limit) {
        clamped_turn(e, bearing_offset(game, e), turret_turn_limit);
        draw_rotated(game, mgbot_body, e, t.half_size);
    }
    flash_rotated(game, mgbot_flash, e, t.half_size);
    fade_in(e, t.fade_step);
    // The burst keeps going while a destroyed bot's flash fades.
    if (e.cooldown == 0 && e.alpha == 255) {
        fire_mgbot_laser(game, e);
        e.counter += 1;
        if (e.counter <= mgbot_burst_last) {
            e.cooldown = mgbot_shot_pause;
        } else {
            e.cooldown = mgbot_burst_pause;
            e.counter = 0;
        }
    } else if (e.cooldown > 0 && e.alpha == 255) {
        e.cooldown -= 1;
    }
    if (e.hits >= t.hit_limit && e.flash == 0) remove_entity(game, e);
}

void update_shooter(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Shooter);
    e.angle = nearest(e.angle + e.turn);
    e.radius = t.radius;
    fade_in(e, t.fade_step);
    if (e.hits < t.hit_limit) {
        if (e.cooldown == 0 && e.alpha == 255) {
            const auto [hx, hy] = heading(e.angle);
            Shot& shot = fire_shot(game, ShotKind::EBall, e.x + 10.0 * hx, e.y + 10.0 * hy, 5.0 * hx, 5.0 * hy, 6);
            shot.lifetime = 120;
            e.cooldown = 10 + game.random_int(20);
        } else if (e.cooldown > 0) {
            e.cooldown -= 1;
        }
        draw_rotated(game, shooter_body, e, t.half_size);
    }
    flash_rotated(game, shooter_flash, e, t.half_size);
    if (e.hits >= t.hit_limit) remove_entity(game, e);
}

void update_double(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Double);
    e.radius = t.radius;
    fade_in(e, t.fade_step);
    if (e.hits < t.hit_limit) {
        clamped_turn(e, bearing_offset(game, e), turret_turn_limit);
        if (e.cooldown == 0 && e.alpha == 255) {
            // Right flank first, then left; each missile flies away sideways.
            for (const int a : {e.angle + 90, e.angle - 90}) {
                const auto [hx, hy] = heading(a);
                Shot& shot =
                    fire_shot(game, ShotKind::YFollow, e.x + 30.0 * hx, e.y + 30.0 * hy, 10.0 * hx, 10.0 * hy, 8);
                shot.lifetime = 180;
            }
            e.cooldown = 180;
        } else if (e.cooldown > 0 && e.alpha == 255) {
            e.cooldown -= 1;
        }
        draw_rotated(game, double_body, e, t.half_size);
    }
    flash_rotated(game, double_flash, e, t.half_size);
    if (e.hits >= t.hit_limit) remove_entity(game, e);
}

void update_hunter(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Hunter);
    e.turn = hunter_turn_rate;
    e.radius = t.radius;
    fade_in(e, t.fade_step);
    if (e.hits < t.hit_limit) {
        // Both cone tests use the offset from before this frame's turn.
        const int b = bearing_offset(game, e);
        const bool far = distance_to_player(game, e) > hunter_far;
        if (far || (b > -hunter_follow_cone && b < hunter_follow_cone)) rate_turn(e, b);
        const auto [hx, hy] = heading(e.angle);
        if (e.cooldown == 0 && b > -hunter_fire_cone && b < hunter_fire_cone && e.alpha == 255) {
            Shot& shot = fire_shot(game, ShotKind::LaserY, e.x + 10.0 * hx, e.y + 10.0 * hy, 8.0 * hx, 8.0 * hy, 5);
            shot.angle = e.angle;
            e.cooldown = hunter_fire_pause;
        } else if (e.cooldown > 0) {
            e.cooldown -= 1;
        }
        e.x += hunter_speed * hx;
        e.y += hunter_speed * hy;
        draw_rotated(game, hunter_body, e, t.half_size);
    }
    flash_rotated(game, hunter_flash, e, t.half_size);
    if (e.hits >= t.hit_limit) remove_entity(game, e);
}

}  // namespace ombrast

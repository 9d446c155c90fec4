// The bouncing disc and the wandering drone.
#include <cmath>

#include "enemies/behaviours.hpp"
#include "enemies/entity_update.hpp"
#include "state/angles.hpp"
#include "weapons/particles.hpp"

namespace ombrast {
namespace {

// Disc: bounces inside x 40..984, y 40..728 (its radius from the screen edge).
constexpr double disc_min_x = 40, disc_max_x = 984;
constexpr double disc_min_y = 40, disc_max_y = 728;

// Drone
constexpr int drone_wander_margin = 25;   // targets in x 25..999, y 25..743
constexpr double drone_step = 3.0;        // pixels per frame
constexpr int drone_arrival = 3;          // pixels, rounded distance
constexpr int drone_fade_step = 5;
constexpr double drone_alert_distance = 350.0;
constexpr double drone_shot_speed = 5.0;
constexpr int drone_shot_damage = 8;
constexpr int drone_fire_pause = 50;      // frames: a shot every 51 frames
constexpr int drone_attack_quad = 15;

void pick_wander_target(Game& game, Entity& e) {
    const auto [x, y] = random_point(game, drone_wander_margin);
    e.target_x = x;
    e.target_y = y;
}

void disc_bounce(Entity& e) {
    // Tested after the move on the new position; a disc already heading back
    // inwards is left alone, so it never sticks to the border.
    if ((e.x < disc_min_x && e.vx < 0) || (e.x > disc_max_x && e.vx > 0)) e.vx = -e.vx;
    if ((e.y < disc_min_y && e.vy < 0) || (e.y > disc_max_y && e.vy > 0)) e.vy = -e.vy;
}

void drone_wander(Game& game, Entity& e) {
    if (e.target_x == 0 && e.target_y == 0) pick_wander_target(game, e);
    const double dx = e.target_x - e.x;
    const double dy = e.target_y - e.y;
    const int d = nearest(std::sqrt(dx * dx + dy * dy));
    if (d <= drone_arrival) {
        pick_wander_target(game, e);  // and rests for this frame
        return;
    }
    // d > 3, so the velocity always exists.
    if (const auto v = aimed_velocity(e.x, e.y, e.target_x, e.target_y, drone_step)) {
        e.x += v->first;
        e.y += v->second;
    }
}

// Alpha grows by 5 up to 255 (frame 51); the drone is active from the frame after.
void drone_fade_in(const Game& game, Entity& e) {
    if (e.alpha < 255) {
        e.alpha += drone_fade_step;
        if (e.alpha > 255) e.alpha = 255;
        return;
    }
    e.active = 1;
    if (distance_to_player(game, e) < drone_alert_distance) e.aggressive = 1;  // for good
}

void drone_fire(Game& game, const Entity& e) {
    const auto [ax, ay] = aim_point(game, e);
    // An aim point on the drone's own centre gives no direction: no shot this time.
    if (const auto v = aimed_velocity(e.x, e.y, ax, ay, drone_shot_speed)) {
        fire_shot(game, ShotKind::EBall, e.x, e.y, v->first, v->second, drone_shot_damage);
    }
}

void drone_body(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Drohne);
    const int quad = e.aggressive == 1 ? drone_attack_quad : t.body_quad;
    draw_rotated(game, quad, e, t.half_size);
    if (e.aggressive != 1) return;
    if (e.cooldown == 0) {
        drone_fire(game, e);
        e.cooldown = drone_fire_pause;
    } else {
        e.cooldown -= 1;
    }
}

}  // namespace

void update_disc(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Scheibe);
    // A flashing disc has been destroyed and stands still while the flash fades.
    if (e.flash == 0) {
        e.x += e.vx;
        e.y += e.vy;
    }
    disc_bounce(e);
    fade_in(e, t.fade_step);
    draw_centred(game, t.body_quad, e.x, e.y, t.half_size, e.alpha);  // also while dying
    hit_reaction(game, e, t.flash_quad, nearest(e.x - t.half_size), nearest(e.y - t.half_size));
    e.radius = t.radius;
    if (e.hits > 0) {
        if (e.dying == 0) {
            e.dying = 1;
            emit_ring_explosion(game, e.x, e.y);
        }
        if (e.flash == 0) remove_entity(game, e);
    }
}

void update_drone(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Drohne);
    e.angle -= 1;  // spins one degree per frame anticlockwise, whatever else it does
    e.radius = t.radius;
    drone_wander(game, e);
    drone_fade_in(game, e);
    // A destroyed drone wanders on, invisible and silent, while its flash fades.
    if (e.hits < t.hit_limit) drone_body(game, e);
    flash_rotated(game, t.flash_quad, e, t.half_size);
    if (e.hits >= t.hit_limit && e.flash == 0) remove_entity(game, e);
}

}  // namespace ombrast

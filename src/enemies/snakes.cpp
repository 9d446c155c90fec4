// A snake: a head that steers, brakes and fires fans of balls, dragging five
// body segments behind it on links of 50 pixels. The head is shielded while
// any segment is left.
#include <cmath>

#include "enemies/behaviours.hpp"
#include "enemies/entity_update.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

constexpr int head_body = 19, segment_body = 20, snake_flash = 21;
constexpr double acceleration = 0.1;   // pixels per frame per frame, also the braking
constexpr int braking_distance = 180;  // pixels; brakes at this distance and nearer
constexpr int link_length = 50;        // pixels
constexpr int snap_limit = 55;         // 50 < d < 55 snaps onto the link, farther catches up
constexpr double catch_up_step = 5.0;  // pixels per frame
constexpr int fire_cone = 30;          // degrees, exclusive
constexpr int fan_balls = 15;
constexpr int fan_pause = 80;          // frames after a fan
constexpr double muzzle_ahead = 25.0;  // pixels ahead of the head's centre

// Fifteen balls from one muzzle point, spread +-10 degrees, 4.0 to 8.0 px/frame.
void fire_fan(Game& game, const Entity& head) {
    const auto [hx, hy] = heading(head.angle);
    const double mx = head.x + muzzle_ahead * hx;
    const double my = head.y + muzzle_ahead * hy;
    for (int i = 1; i <= fan_balls; ++i) {
        const int spread = game.random_int(20);
        const int a = head.angle + spread - 10;
        const int tenths = game.random_int(40);
        const double s = tenths / 10.0 + 4.0;
        const auto [dx, dy] = heading(a);
        fire_shot(game, ShotKind::EBall, mx, my, s * dx, s * dy, 1);
    }
}

void steer_and_fire(Game& game, Entity& head) {
    const int b = bearing_offset(game, head);
    rate_turn(head, b);
    if (head.cooldown == 0) {
        // With the player outside the cone the fan waits, ready to fire.
        if (b > -fire_cone && b < fire_cone) {
            fire_fan(game, head);
            head.cooldown = fan_pause;
        }
    } else if (head.cooldown > 0) {
        head.cooldown -= 1;
    }
}

void accelerate_and_move(Game& game, Entity& head) {
    const int d = nearest(distance_to_player(game, head));
    if (d > braking_distance) {
        head.cur_speed += acceleration;
        if (head.cur_speed > head.speed) head.cur_speed = head.speed;
    } else {
        head.cur_speed -= acceleration;
        if (head.cur_speed < 0) head.cur_speed = 0;
    }
    if (head.cur_speed > 0) {
        const auto [hx, hy] = heading(head.angle);
        head.x += head.cur_speed * hx;
        head.y += head.cur_speed * hy;
    }
}

// Each living segment follows the link before it; a link pulls but never pushes.
// An empty slot is skipped, so the next segment follows the last living link.
void drag_chain(Entity& head) {
    double px = nearest(head.x);
    double py = nearest(head.y);
    head.shielded = 0;
    for (Entity* s : head.segments) {
        if (s == nullptr) continue;
        head.shielded = 1;
        const int d = nearest(distance(s->x, s->y, px, py));
        if (d > link_length && d < snap_limit) {
            const double f = d / static_cast<double>(link_length);
            s->x = px - (px - s->x) / f;
            s->y = py - (py - s->y) / f;
        } else if (d > link_length) {
            const double f = d / catch_up_step;
            s->x += (px - s->x) / f;
            s->y += (py - s->y) / f;
        }
        s->angle = nearest(direction_deg(static_cast<float>(s->x), static_cast<float>(s->y), static_cast<float>(px),
                                         static_cast<float>(py)));
        px = nearest(s->x);
        py = nearest(s->y);
    }
}

}  // namespace

void update_snake_head(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::SnakeH);
    e.radius = t.radius;
    if (e.hits < t.hit_limit) steer_and_fire(game, e);
    accelerate_and_move(game, e);
    drag_chain(e);
    fade_in(e, t.fade_step);
    if (e.hits < t.hit_limit) {
        draw_rotated(game, head_body, e, t.half_size);
    }
    game.screen.quad_rotate(snake_flash, 0, false);
    hit_reaction(game, e, snake_flash, nearest(e.x - t.half_size), nearest(e.y - t.half_size));
    if (e.hits >= t.hit_limit) remove_entity(game, e);
}

void update_snake_segment(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::SnakeB);
    e.radius = t.radius;
    fade_in(e, t.fade_step);
    if (e.hits < t.hit_limit) {
        draw_rotated(game, segment_body, e, t.half_size);
    }
    game.screen.quad_rotate(snake_flash, 0, false);
    hit_reaction(game, e, snake_flash, nearest(e.x - t.half_size), nearest(e.y - t.half_size));
    if (e.hits >= t.hit_limit) {
        // No head may keep a reference to a removed segment.
        for (Entity& other : game.entities) {
            for (Entity*& slot : other.segments) {
                if (slot == &e) slot = nullptr;
            }
        }
        game.entities.set_current(e);
        remove_entity(game, e);
    }
}

}  // namespace ombrast

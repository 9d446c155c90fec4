// The battlebot walks shielded to random points, then stands with its shield
// down and fires a salvo of two homing missiles from its flanks, 61 frames
// apart. Hits count only while the shield is down.
#include <cmath>

#include "enemies/behaviours.hpp"
#include "enemies/entity_update.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

constexpr int body_quad = 31, flash_quad = 32, shield_quad = 33;
constexpr int shield_half = 35;        // shield image drawn at (x - 35, y - 35)
constexpr int walk_step = 3;           // pixels per frame; nearer than this it snaps on
constexpr int turn_limit = 2;          // degrees per frame
constexpr int salvo_size = 2;
constexpr int missile_pause = 60;      // frames between the two missiles of a salvo
constexpr int salvo_pause = 180;       // frames after a salvo, plus 0..70
constexpr int salvo_pause_spread = 70;
constexpr int charge_frames = 30;      // the last frames of the pause stand unshielded
constexpr int shield_rest_alpha = 100;
constexpr int shield_fade_step = 3;    // alpha per frame back to rest after a blocked hit
constexpr int walk_margin = 30;

void walk(Entity& e) {
    const double dx = e.target_x - e.x;
    const double dy = e.target_y - e.y;
    const int d = nearest(std::sqrt(dx * dx + dy * dy));
    if (d < walk_step) {
        e.x = e.target_x;
        e.y = e.target_y;
    } else {
        const double steps = d / static_cast<double>(walk_step);
        e.x += (e.target_x - e.x) / steps;
        e.y += (e.target_y - e.y) / steps;
    }
}

// The first missile of a salvo leaves the left flank, the second the right,
// both 35 pixels ahead of the centre and flying straight ahead.
void fire_missile(Game& game, const Entity& e) {
    const int a = (e.counter == salvo_size) ? e.angle - 90 : e.angle + 90;
    const auto [sx, sy] = heading(a);
    const auto [fx, fy] = heading(e.angle);
    const double x = e.x + 20.0 * sx + 35.0 * fx;
    const double y = e.y + 20.0 * sy + 35.0 * fy;
    fire_shot(game, ShotKind::YFollow, x, y, 10.0 * fx, 10.0 * fy, 8);
}

void fire_or_count_down(Game& game, Entity& e) {
    if (e.exposed == 1 && e.cooldown == 0 && e.counter > 0) {
        fire_missile(game, e);
        e.counter -= 1;
        if (e.counter == 0) {
            const int spread = game.random_int(salvo_pause_spread);
            e.cooldown = salvo_pause + spread;
            e.exposed = 0;
            const auto [tx, ty] = random_point(game, walk_margin);
            e.target_x = tx;
            e.target_y = ty;
        } else {
            e.cooldown = missile_pause;
        }
    } else if (e.cooldown > 0) {
        e.cooldown -= 1;
        if (e.counter == 0) {
            e.exposed = (e.cooldown < charge_frames) ? 1 : 0;
            if (e.cooldown == 0) e.counter = salvo_size;  // the next frame fires
        }
    }
}

// A blocked hit lights the shield at 255; it fades back to its resting alpha.
void draw_shield(Game& game, Entity& e) {
    if (e.shield_flash < shield_rest_alpha) {
        e.shield_flash = shield_rest_alpha;
    } else if (e.shield_flash > shield_rest_alpha) {
        e.shield_flash = static_cast<std::int16_t>(e.shield_flash - shield_fade_step);
        if (e.shield_flash < shield_rest_alpha) e.shield_flash = shield_rest_alpha;
    }
    game.screen.quad_rotate(shield_quad, 0, false);
    draw_centred(game, shield_quad, e.x, e.y, shield_half, e.shield_flash);
}

}  // namespace

void update_battlebot(Game& game, Entity& e) {
    const KindTraits& t = traits(EntityKind::Battlebot);
    e.radius = t.radius;
    // Shots see the shield as it stood at the end of the previous frame.
    e.shielded = (e.exposed == 0) ? 1 : 0;
    if (e.counter > 0) e.exposed = 1;
    fade_in(e, t.fade_step);
    if (e.hits < t.hit_limit) {
        if (e.exposed == 0) walk(e);
        clamped_turn(e, bearing_offset(game, e), turn_limit);
        fire_or_count_down(game, e);
        draw_rotated(game, body_quad, e, t.half_size);
        if (e.shielded == 1) draw_shield(game, e);
    }
    flash_rotated(game, flash_quad, e, t.half_size);
    if (e.hits >= t.hit_limit) remove_entity(game, e);
}

}  // namespace ombrast

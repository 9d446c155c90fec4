// The entity walk and the steps the enemy behaviours share.
#include "enemies/entity_update.hpp"

#include <cmath>
#include <cstdint>

#include "enemies/behaviours.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

constexpr int full_alpha = 255;
constexpr int flash_start = 255;
constexpr int flash_fall = 20;      // per frame: 13 frames from 255 to 0
constexpr double aim_scatter_distance = 150.0;  // beyond this an aimed shot scatters
constexpr int aim_scatter_range = 50;           // random_int(50) - 25: -25..25 pixels

void run_behaviour(Game& game, Entity& e) {
    switch (e.kind) {
        case EntityKind::Scheibe: update_disc(game, e); break;
        case EntityKind::Drohne: update_drone(game, e); break;
        case EntityKind::MGBot: update_mgbot(game, e); break;
        case EntityKind::SnakeH: update_snake_head(game, e); break;
        case EntityKind::SnakeB: update_snake_segment(game, e); break;
        case EntityKind::Beamer: update_beamer(game, e); break;
        case EntityKind::Hunter: update_hunter(game, e); break;
        case EntityKind::Shooter: update_shooter(game, e); break;
        case EntityKind::Double: update_double(game, e); break;
        case EntityKind::Beamer2: update_beamer(game, e); break;
        case EntityKind::Battlebot: update_battlebot(game, e); break;
    }
    // A kind byte outside 0..10 has no behaviour: such a record just stands.
}

// Brings an angle difference into -180..180 the way repeated +-360 steps do:
// below -180 it ends in [-180, 180), above 180 in (-180, 180].
int wrap_bearing(int b) {
    std::int64_t v = b;
    if (v < -180) v += 360 * ((-180 - v + 359) / 360);
    else if (v > 180) v -= 360 * ((v - 180 + 359) / 360);
    return static_cast<int>(v);
}

// Each kind of hostile shot has its own report.
Sound firing_sound(ShotKind kind) {
    switch (kind) {
        case ShotKind::LaserY: return Sound::Laser;
        case ShotKind::GBall: return Sound::GreenBall;
        case ShotKind::YFollow: return Sound::Missile;
        case ShotKind::EBall:
        case ShotKind::EBallSpiral:
        case ShotKind::EnergyBall: break;
    }
    return Sound::EnemyBall;
}

}  // namespace

void update_entities(Game& game) {
    auto& list = game.entities;
    list.reset();
    // A behaviour that removes its own record leaves the list positioned on the
    // record before it, so next() continues with the one that followed.
    while (Entity* e = list.next()) run_behaviour(game, *e);
}

bool fade_in(Entity& e, int step) {
    if (e.alpha >= full_alpha) return false;
    e.alpha += step;
    if (e.alpha < full_alpha) return false;
    e.alpha = full_alpha;
    e.active = 1;
    return true;
}

void hit_reaction(Game& game, Entity& e, int flash_quad, int x, int y) {
    if (e.hit != 0) {
        e.hit = 0;
        e.flash = flash_start;
    }
    if (e.flash != 0) {
        // "weniger Blitzen" dims the white flash to a third (drawing only).
        const int divisor = game.settings.reduce_flashing ? reduced_flash_divisor : 1;
        game.screen.quad_draw_alpha(flash_quad, x, y, e.flash / divisor);
        e.flash -= flash_fall;
        if (e.flash < 0) e.flash = 0;
    }
}

void remove_entity(Game& game, Entity& e) {
    const int paid = traits(e.kind).score;
    game.entities.set_current(e);  // e is the walk's record; make sure it is the one removed
    game.entities.remove_current();
    game.score += paid;
}

void draw_centred(Game& game, int quad, double x, double y, int half, int alpha) {
    game.screen.quad_draw_alpha(quad, nearest(x - half), nearest(y - half), alpha);
}

void draw_rotated(Game& game, int quad, const Entity& e, int half) {
    game.screen.quad_rotate(quad, e.angle, false);
    draw_centred(game, quad, e.x, e.y, half, e.alpha);
}

void flash_rotated(Game& game, int quad, Entity& e, int half) {
    game.screen.quad_rotate(quad, e.angle, false);
    hit_reaction(game, e, quad, nearest(e.x - half), nearest(e.y - half));
}

std::pair<double, double> heading(int angle) { return {sin_deg(angle), -cos_deg(angle)}; }

int bearing_offset(const Game& game, const Entity& e) {
    const float direction = direction_deg(static_cast<float>(e.x), static_cast<float>(e.y),
                                          static_cast<float>(game.input.mouse_x()),
                                          static_cast<float>(game.input.mouse_y()));
    return wrap_bearing(nearest(static_cast<double>(direction) - e.angle));
}

void clamped_turn(Entity& e, int b, int limit) {
    if (b > 0) e.angle += (b < limit) ? b : limit;
    else if (b < 0) e.angle += (b > -limit) ? b : -limit;
}

void rate_turn(Entity& e, int b) {
    const int t = nearest(e.turn);
    if (b > 0) {
        if (b < t) e.angle += b;
        else e.angle = nearest(e.angle + e.turn);
    } else if (b < 0) {
        if (b > -t) e.angle += b;
        else e.angle = nearest(e.angle - e.turn);
    }
}

double distance_to_player(const Game& game, const Entity& e) {
    return distance(e.x, e.y, game.input.mouse_x(), game.input.mouse_y());
}

std::pair<double, double> aim_point(Game& game, const Entity& e) {
    const double px = game.input.mouse_x();
    const double py = game.input.mouse_y();
    if (!(distance_to_player(game, e) > aim_scatter_distance)) return {px, py};
    const int scatter_x = game.random_int(aim_scatter_range);  // x first
    const int scatter_y = game.random_int(aim_scatter_range);
    return {px - scatter_x + 25, py - scatter_y + 25};
}

std::optional<std::pair<double, double>> aimed_velocity(double x, double y, double ax, double ay, double s) {
    const double dx = ax - x;
    const double dy = ay - y;
    const int d = nearest(std::sqrt(dx * dx + dy * dy));
    // Within half a pixel of the target there is no direction to fly in.
    if (d == 0) return std::nullopt;
    const double steps = d / s;
    return std::pair{dx / steps, dy / steps};
}

std::pair<int, int> random_point(Game& game, int margin) {
    const int x = margin + game.random_int(platform::screen_width - 2 * margin);
    const int y = margin + game.random_int(platform::screen_height - 2 * margin);
    return {x, y};
}

Shot& add_hostile_shot(Game& game, ShotKind kind, double x, double y, double vx, double vy, int damage) {
    // After the previous shot walk the last shot is current, so this appends.
    Shot& shot = game.shots.add();
    shot.kind = kind;
    shot.x = x;
    shot.y = y;
    shot.vx = vx;
    shot.vy = vy;
    shot.damage = damage;
    return shot;
}

Shot& fire_shot(Game& game, ShotKind kind, double x, double y, double vx, double vy, int damage) {
    game.sounds.add(firing_sound(kind), x);
    return add_hostile_shot(game, kind, x, y, vx, vy, damage);
}

}  // namespace ombrast

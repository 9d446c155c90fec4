// Beamers keep their distance by teleporting: shrink to nothing, jump to a
// point far from the player, grow back. Their size is also their hit radius.
#include <array>
#include <cmath>

#include "enemies/behaviours.hpp"
#include "enemies/entity_update.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

constexpr int full_size = 30;            // radius while standing, pixels
constexpr double safety_distance = 300;  // pixels
constexpr int teleport_margin = 30;      // teleport points keep this far from the screen edges
constexpr int target_draws = 1000;       // random draws before the corner fallback

// A random arena point more than the safety distance from the player. The
// draws are bounded; should they all fail, the arena corner farthest from the
// player is taken, which is at least half the arena's diagonal (about 598
// pixels) away from any point of the screen.
std::pair<int, int> flee_target(Game& game, double px, double py) {
    for (int i = 0; i < target_draws; ++i) {
        const auto point = random_point(game, teleport_margin);
        if (distance(point.first, point.second, px, py) > safety_distance) return point;
    }
    constexpr int left = teleport_margin, right = 1024 - teleport_margin;
    constexpr int top = teleport_margin, bottom = 768 - teleport_margin;
    const std::array<std::pair<int, int>, 4> corners{{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
    std::pair<int, int> best = corners[0];
    double best_distance = -1;
    for (const auto& c : corners) {
        const double d = distance(c.first, c.second, px, py);
        if (d > best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

// Sets the size of a beamer quad to its current radius; beamer quads are never rotated.
void size_quad(Game& game, int quad, int r) {
    game.screen.quad_rotate(quad, 0, false);
    game.screen.quad_zoom(quad, 2 * r + 1, 2 * r + 1);
}

void fire_weapon(Game& game, Entity& e) {
    if (e.kind == EntityKind::Beamer) {
        const auto [ax, ay] = aim_point(game, e);
        // An aim point within half a pixel of the centre gives no direction: no shot.
        if (const auto v = aimed_velocity(e.x, e.y, ax, ay, 8.0)) {
            fire_shot(game, ShotKind::GBall, e.x, e.y, v->first, v->second, 8);
        }
        e.cooldown = 60;
    } else {
        const int a = game.random_int(360);
        const auto [hx, hy] = heading(a);
        Shot& shot = fire_shot(game, ShotKind::YFollow, e.x, e.y, 15.0 * hx, 15.0 * hy, 8);
        shot.lifetime = 180;
        const int pause = game.random_int(50);
        e.cooldown = 100 + pause;
    }
}

// Flee, teleport and fire; runs only once the fade-in is over.
void act(Game& game, Entity& e) {
    const double px = game.input.mouse_x();
    const double py = game.input.mouse_y();
    if (distance(e.x, e.y, px, py) < safety_distance && e.radius == full_size) {
        const auto [tx, ty] = flee_target(game, px, py);
        e.target_x = tx;
        e.target_y = ty;
    }
    if (e.target_x != nearest(e.x) || e.target_y != nearest(e.y)) {
        e.radius -= 1;
        if (e.radius == 0) {
            e.x = e.target_x;
            e.y = e.target_y;
        }
    } else if (e.radius < full_size) {
        e.radius += 1;
    }
    if (e.cooldown == 0 && e.radius == full_size) {
        fire_weapon(game, e);
    } else if (e.cooldown > 0) {
        e.cooldown -= 1;
    }
}

}  // namespace

void update_beamer(Game& game, Entity& e) {
    const KindTraits& t = traits(e.kind);
    // While fading in the beamer stands at full size on its own position.
    if (e.alpha < 255) {
        e.target_x = nearest(e.x);
        e.target_y = nearest(e.y);
        e.radius = full_size;
        if (fade_in(e, t.fade_step)) e.aggressive = 1;
    }
    if (e.hits < t.hit_limit) {
        const int r = e.radius;
        size_quad(game, t.body_quad, r);
        draw_centred(game, t.body_quad, e.x, e.y, r, e.alpha);
    }
    if (e.aggressive == 1) act(game, e);
    const int r = e.radius;
    size_quad(game, t.flash_quad, r);
    hit_reaction(game, e, t.flash_quad, nearest(e.x - r), nearest(e.y - r));
    if (e.hits >= t.hit_limit && e.flash == 0) remove_entity(game, e);
}

}  // namespace ombrast

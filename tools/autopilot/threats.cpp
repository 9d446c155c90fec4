#include "threats.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/angles.hpp"

namespace ombrast::autopilot {
namespace {

constexpr double hit_distance = 32;  // player radius 25 + shot radius 7
constexpr double margin = 3;         // room for rounding and for what is only estimated
constexpr Vec arena_centre{512, 384};

Vec add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec scale(Vec a, double k) { return {a.x * k, a.y * k}; }

// An enemy whose body is already destroyed fires no more (the MG bot's burst
// runs on while it flashes, which the cooldown test below still sees).
bool fires_this_frame(const Entity& e) {
    const bool faded_in = e.alpha >= 252;  // the fade-in ends within this frame's update
    switch (e.kind) {
    case EntityKind::Drohne: return e.cooldown == 0 && e.hits < 3 && e.alpha >= 250;
    case EntityKind::MGBot: return e.cooldown == 0 && faded_in;
    case EntityKind::Shooter: return e.cooldown == 0 && e.hits < 6 && faded_in;
    case EntityKind::Double: return e.cooldown == 0 && e.hits < 4 && faded_in;
    case EntityKind::Hunter: return e.cooldown == 0 && e.hits < 3 && faded_in;
    case EntityKind::Beamer:
    case EntityKind::Beamer2: return e.cooldown == 0 && e.radius == 30 && e.aggressive == 1;
    case EntityKind::SnakeH: return e.cooldown == 0 && e.hits < 3;
    case EntityKind::Battlebot: return e.cooldown == 0 && e.counter > 0 && e.hits < 4;
    default: return false;
    }
}

}  // namespace

double length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double distance(Vec a, Vec b) { return length({a.x - b.x, a.y - b.y}); }
Vec heading(int angle) { return {sin_deg(angle), -cos_deg(angle)}; }

Vec step_ahead(const Entity& e) {
    const Vec at{e.x, e.y};
    const auto towards = [&](double tx, double ty, double speed) {
        const Vec d{tx - e.x, ty - e.y};
        const double len = length(d);
        return len <= speed ? Vec{tx, ty} : add(at, scale(d, speed / len));
    };
    switch (e.kind) {
    case EntityKind::Scheibe: return e.flash == 0 ? add(at, {e.vx, e.vy}) : at;
    case EntityKind::Drohne: return towards(e.target_x, e.target_y, 3);
    case EntityKind::Hunter: return add(at, scale(heading(e.angle), 5));
    case EntityKind::SnakeH: return add(at, scale(heading(e.angle), e.cur_speed + 0.1));
    case EntityKind::Battlebot: return e.exposed == 0 && e.counter == 0 ? towards(e.target_x, e.target_y, 3) : at;
    default: return at;
    }
}

Threats::Threats(const Game& game) {
    for (const Shot& s : game.shots) {
        if (s.kind != ShotKind::EnergyBall) add_shot(s);
    }
    for (const Entity& e : game.entities) {
        if (fires_this_frame(e)) add_enemy_fire(e);
    }
    add_boss_fire(game);
}

void Threats::add_shot(const Shot& s) {
    switch (s.kind) {
    case ShotKind::YFollow:
        homing_.push_back({{s.x, s.y}, {s.vx, s.vy}});
        break;
    case ShotKind::EBallSpiral: {
        // Turns about the centre by its spin and moves 6 pixels farther out.
        const int r = nearest(distance({s.x, s.y}, arena_centre) + 6);
        discs_.push_back({add(arena_centre, scale(heading(s.angle + s.spin), r)), hit_distance + margin});
        break;
    }
    default: {
        const Vec next{s.x + s.vx, s.y + s.vy};
        discs_.push_back({next, hit_distance + margin});
        straight_.push_back(next);
        break;
    }
    }
}

// New shots are moved once in the frame they are made, so each zone is where
// they stand after that move, widened by how far their direction is unknown.
void Threats::add_enemy_fire(const Entity& e) {
    const Vec at = step_ahead(e);
    const Vec f = heading(e.angle);
    const Vec side = heading(e.angle + 90);
    const double r = hit_distance + margin;
    switch (e.kind) {
    case EntityKind::Drohne: discs_.push_back({at, r + 5}); break;  // aimed at the player, 5 px
    case EntityKind::Beamer: discs_.push_back({at, r + 8}); break;  // aimed, 8 px
    case EntityKind::Beamer2: discs_.push_back({at, r + 17}); break;  // any direction, 15 px and homing
    case EntityKind::MGBot:
        discs_.push_back({add(add(at, scale(f, 28)), scale(side, 20)), r + 3});
        discs_.push_back({add(add(at, scale(f, 28)), scale(side, -20)), r + 3});
        break;
    case EntityKind::Shooter: discs_.push_back({add(at, scale(heading(e.angle + nearest(e.turn)), 15)), r + 1}); break;
    case EntityKind::Double:
        discs_.push_back({add(at, scale(side, 40)), r + 4});
        discs_.push_back({add(at, scale(side, -40)), r + 4});
        break;
    case EntityKind::Hunter: discs_.push_back({add(at, scale(f, 18)), r + 3}); break;
    case EntityKind::SnakeH: discs_.push_back({add(at, scale(f, 31)), r + 9}); break;  // a fan of 15 within 10 degrees
    case EntityKind::Battlebot:
        discs_.push_back({add(add(at, scale(f, 45)), scale(side, 20)), r + 4});
        discs_.push_back({add(add(at, scale(f, 45)), scale(side, -20)), r + 4});
        break;
    default: break;
    }
}

void Threats::add_boss_fire(const Game& game) {
    if (game.boss_active != 1 || game.boss_hp <= 0 || game.boss_death_frames != 0 || game.boss_phase == 0) return;
    const Vec centre{static_cast<double>(game.boss_x), static_cast<double>(game.boss_y)};
    const double r = hit_distance + margin;
    switch (game.boss_phase) {
    case 1:
    case 4:
    case 5:
        // One shot in a random direction, or a ring, 21 pixels out after its first move.
        if (game.boss_attack_timer == 0) discs_.push_back({centre, r + 21});
        break;
    case 2:
        if (game.boss_attack_timer == 0) discs_.push_back({centre, r + 32});  // 15 out, 15 px and homing
        break;
    case 3: discs_.push_back({add(centre, scale(heading(game.boss_angle + 5), 21)), r}); break;
    default: break;
    }
}

double Threats::clearance(Vec p) const {
    double clear = std::numeric_limits<double>::infinity();
    for (const Disc& d : discs_) clear = std::min(clear, distance(p, d.centre) - d.radius);
    for (const Homing& h : homing_) {
        // Homing steers by one pixel per frame towards the player before it moves.
        Vec v = h.velocity;
        const int d = nearest(distance(h.position, p));
        if (d > 0) v = add(v, scale({p.x - h.position.x, p.y - h.position.y}, 1.0 / d));
        clear = std::min(clear, distance(p, add(h.position, v)) - (hit_distance + margin + 1));
    }
    return clear;
}

bool Threats::first_shot(Vec& where) const {
    if (straight_.empty()) return false;
    where = straight_.front();
    return true;
}

}  // namespace ombrast::autopilot

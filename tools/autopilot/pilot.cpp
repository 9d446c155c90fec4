#include "pilot.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/facade/screen.hpp"
#include "state/angles.hpp"

namespace ombrast::autopilot {
namespace {

constexpr double safe_enough = 12;   // clearance at which the pilot stays where it is
constexpr double enough_room = 60;   // beyond this clearance every spot is as good
constexpr int grid_step = 32;        // spacing of the spots it considers, pixels
// The boss is struck only after its entry and at most once in so many frames,
// so that each of its five phases attacks for a while (about 160 frames).
constexpr int boss_strike_every = 8;
// Pressing, the pilot waits this long for a safe strike before taking a risky one.
constexpr int press_patience = 240;

// Where a ball at rest must lie, one frame after the click, to strike.
struct Target {
    Vec centre;    // the enemy's centre when the ball is let go
    double reach;  // the ball strikes within this distance of it
};

bool on_screen(Vec p) {
    return p.x >= 0 && p.y >= 0 && p.x <= platform::screen_width - 1 && p.y <= platform::screen_height - 1;
}

Vec pixel(Vec p) { return {static_cast<double>(nearest(p.x)), static_cast<double>(nearest(p.y))}; }

// The battlebot's shield seen by the ball's hit test one frame on: it follows
// whether the bot stands exposed at the end of the coming frame.
bool exposed_after_frame(const Entity& e) {
    int counter = e.counter, cooldown = e.cooldown, exposed = e.exposed;
    if (counter > 0) exposed = 1;
    if (exposed == 1 && cooldown == 0 && counter > 0) {
        if (--counter == 0) exposed = 0;
    } else if (cooldown > 0) {
        --cooldown;
        if (counter == 0) exposed = cooldown < 30 ? 1 : 0;
    }
    return exposed == 1;
}

bool has_segments(const Entity& head) {
    return std::any_of(head.segments.begin(), head.segments.end(), [](const Entity* s) { return s != nullptr; });
}

std::optional<Target> target_of(const Entity& e) {
    const KindTraits& t = traits(e.kind);
    if (e.active == 0 || e.hits >= t.hit_limit) return std::nullopt;
    double radius = t.radius;
    double slack = 3;  // how far the estimate of its place may be off
    switch (e.kind) {
    case EntityKind::SnakeH:
        if (has_segments(e)) return std::nullopt;  // shielded while a segment lives
        slack = 5;
        break;
    case EntityKind::SnakeB: slack = 11; break;  // dragged by its link, up to 5 px a frame
    case EntityKind::Scheibe: slack = 9; break;  // may bounce meanwhile
    case EntityKind::Hunter: slack = 5; break;
    case EntityKind::Battlebot:
        if (!exposed_after_frame(e)) return std::nullopt;
        break;
    case EntityKind::Beamer:
    case EntityKind::Beamer2: {
        const bool moving = e.target_x != nearest(e.x) || e.target_y != nearest(e.y);
        if (moving && e.radius <= 4) return std::nullopt;  // about to jump
        // Once the player is near, it starts to shrink in the coming frame.
        radius = std::max(0, e.radius - 2);
        break;
    }
    default: break;
    }
    const Vec once = step_ahead(e);
    Entity moved = e;
    moved.x = once.x;
    moved.y = once.y;
    return Target{step_ahead(moved), 7 + radius - slack};
}

std::optional<Target> boss_target(const Game& game) {
    if (game.boss_active != 1 || game.boss_hp <= 0 || game.boss_death_frames != 0 || game.boss_phase == 0) {
        return std::nullopt;
    }
    return Target{{static_cast<double>(game.boss_x), static_cast<double>(game.boss_y)}, 37 - 4};
}

}  // namespace

platform::InputFrame pointer_at(Vec at, bool button) {
    platform::InputFrame in;
    in.mouse_x = nearest(at.x);
    in.mouse_y = nearest(at.y);
    in.buttons = button ? platform::button_left : 0;
    return in;
}

bool Pilot::strike_point(const Game& game, const Threats& threats, bool risk_it, Vec& click, bool& on_boss) const {
    std::vector<Target> targets;
    for (const Entity& e : game.entities) {
        if (auto t = target_of(e)) targets.push_back(*t);
    }
    const std::size_t boss_index = targets.size();
    if (frames_ - last_boss_strike_ >= boss_strike_every) {
        if (auto t = boss_target(game)) targets.push_back(*t);
    }

    double best = -1;
    if (risk_it) best = -1e9;
    const double floor = best;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        if (t.reach <= 0) continue;
        for (int ring = 0; ring <= 2; ++ring) {
            const int spokes = ring == 0 ? 1 : 12;
            for (int k = 0; k < spokes; ++k) {
                const Vec offset = ring == 0 ? Vec{} : Vec{sin_deg(k * 30) * t.reach * ring * 0.45,
                                                            -cos_deg(k * 30) * t.reach * ring * 0.45};
                const Vec p = pixel({t.centre.x + offset.x, t.centre.y + offset.y});
                if (!on_screen(p) || distance(p, t.centre) >= t.reach) continue;
                const double clear = std::min(threats.clearance(p), enough_room);
                if (clear > best) {
                    best = clear;
                    click = p;
                    on_boss = i == boss_index;
                }
            }
        }
    }
    return risk_it ? best > floor : best >= 0;
}

Vec Pilot::rest_point(const Threats& threats) const {
    const double here = threats.clearance(at_);
    if (here >= safe_enough) return at_;
    Vec best_spot = at_;
    double best_clear = std::min(here, enough_room);
    double best_way = 0;
    for (int y = grid_step / 2; y < platform::screen_height; y += grid_step) {
        for (int x = grid_step / 2; x < platform::screen_width; x += grid_step) {
            const Vec p{static_cast<double>(x), static_cast<double>(y)};
            const double clear = std::min(threats.clearance(p), enough_room);
            const double way = distance(p, at_);
            if (clear > best_clear || (clear == best_clear && way < best_way)) {
                best_spot = p;
                best_clear = clear;
                best_way = way;
            }
        }
    }
    return best_spot;
}

platform::InputFrame Pilot::next(const Game& game, Stance stance) {
    ++frames_;
    const Threats threats(game);
    if (pressed_) {
        // Letting go makes the ball strike; the pointer is free to leave.
        pressed_ = false;
        if (stance != Stance::Surrender) at_ = rest_point(threats);
        return pointer_at(at_, false);
    }
    if (stance == Stance::Surrender) {
        Vec shot;
        if (threats.first_shot(shot)) {
            at_ = pixel(shot);
            return pointer_at(at_, false);
        }
    }
    Vec click;
    bool on_boss = false;
    const bool risk_it = stance == Stance::Press && frames_ - last_strike_ >= press_patience;
    if (strike_point(game, threats, risk_it, click, on_boss)) {
        if (on_boss) last_boss_strike_ = frames_;
        last_strike_ = frames_;
        at_ = click;
        pressed_ = true;
        return pointer_at(at_, true);
    }
    if (stance != Stance::Surrender) at_ = rest_point(threats);
    return pointer_at(at_, false);
}

}  // namespace ombrast::autopilot

// The wave check and the script of the 30 waves of the scripted game.
#include "levels/waves.hpp"

#include <array>
#include <span>

#include "enemies/entity_update.hpp"
#include "levels/boss.hpp"
#include "levels/endless_waves.hpp"
#include "state/angles.hpp"

namespace ombrast {
namespace {

// How one script entry makes its enemies. The templates draw their random
// values in the order listed, one enemy after the other.
enum class Make : std::uint8_t {
    StillDisc,      // Scheibe at a random point (margin 40), at rest
    DriftingDisc,   // Scheibe, margin 40; vx, then vy = (random_int(40) - 20) / 5
    Drone,          // Drohne, margin 25; angle = random_int(360)
    Beamer,         // margin 30; cooldown = random_int(60)
    Hunter,         // margin 25; angle = random_int(360)
    Shooter,        // margin 40; angle = random_int(360), turn +3 if random_int(1) is 1, else -3
    Beamer2,        // margin 30; cooldown = random_int(150)
    Battlebot,      // margin 30; target = its own point; counter 2
    FixedAt,        // `kind` at (x, y) with `cooldown`
    FixedRandomCooldown,  // `kind` at (x, y), cooldown = random_int(cooldown)
    ShooterAt,      // Shooter at (x, y), angle and turn drawn as in the template
    Snake,          // one snake group
};

// Positional aggregate: the helpers below fill members in this order, so a member moved or
// inserted here changes what they set. Which members count depends on make; for the random
// templates only count matters, as spawn_one picks kind and margin itself.
struct Entry {
    Make make;
    int count = 1;
    EntityKind kind = EntityKind::Scheibe;
    int x = 0, y = 0;
    int cooldown = 0;
    SnakePlacement snake = SnakePlacement::InArena;
};

// Leaves kind at its default, Scheibe, whatever the template; many(3, Make::Beamer) still makes
// Beamers because spawn_one ignores kind for templates.
constexpr Entry many(int count, Make make) { return {make, count}; }
constexpr Entry at(EntityKind kind, int x, int y, int cooldown) { return {Make::FixedAt, 1, kind, x, y, cooldown}; }
constexpr Entry mgbot_centre() { return at(EntityKind::MGBot, 512, 384, 0); }
constexpr Entry double_centre() { return at(EntityKind::Double, 512, 384, 0); }
constexpr Entry shooter_at(int x, int y) { return {Make::ShooterAt, 1, EntityKind::Shooter, x, y}; }
// The zeros only fill the places before the last member; positions and cooldown come from the
// placement, in spawn_snake.
constexpr Entry snake(SnakePlacement p) { return {Make::Snake, 1, EntityKind::SnakeH, 0, 0, 0, p}; }

using P = SnakePlacement;
using K = EntityKind;

// One array per wave, entries in spawn order.
constexpr std::array w0{many(5, Make::StillDisc)};
constexpr std::array w1{many(5, Make::DriftingDisc)};
constexpr std::array w2{many(2, Make::Drone)};  // waves 2..4: 2 * (wave - 1) drones
constexpr std::array w3{many(4, Make::Drone)};
constexpr std::array w4{many(6, Make::Drone)};
// Here 220 is the upper bound of a random draw, not the cooldown itself as it is in the at()
// entries.
constexpr std::array w5{Entry{Make::FixedRandomCooldown, 1, K::MGBot, 512, 384, 220}};
// Clockwise from the top left corner, each cooldown 55 longer than the one before.
constexpr std::array w6{at(K::MGBot, 50, 50, 55), at(K::MGBot, 974, 50, 110), at(K::MGBot, 974, 718, 165),
                        at(K::MGBot, 50, 718, 220)};
constexpr std::array w7{snake(P::InArena)};
constexpr std::array w8{snake(P::FromBelow), snake(P::FromAbove)};
constexpr std::array w9{many(6, Make::Beamer)};
constexpr std::array w10{many(4, Make::Beamer), many(3, Make::Drone)};
constexpr std::array w11{snake(P::FromAbove), mgbot_centre(), many(3, Make::Drone)};
constexpr std::array w12{snake(P::FromBelow), mgbot_centre(), many(3, Make::Beamer)};
constexpr std::array w13{many(5, Make::Hunter)};
constexpr std::array w14{many(6, Make::Hunter), many(3, Make::Beamer)};
constexpr std::array w15{many(5, Make::Shooter)};
constexpr std::array w16{many(4, Make::Shooter), many(3, Make::Hunter)};
constexpr std::array w17{shooter_at(50, 50), shooter_at(974, 50), shooter_at(50, 718), shooter_at(974, 718),
                         mgbot_centre(), many(3, Make::Beamer)};
constexpr std::array w18{at(K::Double, 30, 50, 0), at(K::Double, 512, 50, 60), at(K::Double, 994, 50, 120)};
// Top pair, then bottom pair, with cooldowns 45 apart; wave 23 opens with the same four entries.
constexpr std::array w19{at(K::Double, 40, 40, 0), at(K::Double, 984, 40, 45), at(K::Double, 40, 728, 90),
                         at(K::Double, 984, 728, 135)};
constexpr std::array w20{at(K::Double, 30, 718, 0), at(K::Double, 994, 718, 90), many(2, Make::Beamer),
                         many(2, Make::Drone)};
constexpr std::array w21{many(4, Make::Beamer2)};
constexpr std::array w22{many(2, Make::Beamer2), many(1, Make::Beamer), double_centre()};
constexpr std::array w23{at(K::Double, 40, 40, 0), at(K::Double, 984, 40, 45), at(K::Double, 40, 728, 90),
                         at(K::Double, 984, 728, 135), mgbot_centre(), many(3, Make::Beamer)};
constexpr std::array w24{many(3, Make::Beamer2), many(2, Make::Hunter)};
constexpr std::array w25{many(4, Make::Battlebot)};
constexpr std::array w26{many(3, Make::Battlebot), many(3, Make::Beamer)};
constexpr std::array w27{many(3, Make::Battlebot), many(2, Make::Drone), double_centre()};
constexpr std::array w28{snake(P::FromBelow), many(2, Make::Battlebot), many(1, Make::Beamer2)};

// Waves 0..28; wave 29 is the boss.
constexpr std::array<std::span<const Entry>, last_scripted_wave> script{
    w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14,
    w15, w16, w17, w18, w19, w20, w21, w22, w23, w24, w25, w26, w27, w28,
};

// Draws the point before the entity is added and returns the new entity, so callers draw its
// remaining fields after x and y.
Entity& spawn_at_random_point(Game& game, EntityKind kind, int margin) {
    const auto [x, y] = random_arena_point(game, margin);
    return spawn_entity(game, kind, x, y);
}

// random_int includes its upper bound, so random_int(1) gives 0 or 1 and picks one of the two
// turning directions. The angle is drawn first.
void draw_shooter_spin(Game& game, Entity& e) {
    e.angle = game.random_int(360);
    e.turn = game.random_int(1) == 1 ? 3.0 : -3.0;
}

// -4.0 .. +4.0 in steps of 0.2.
double drift_component(Game& game) { return (game.random_int(40) - 20) / 5.0; }

// Makes a single enemy; entry.count is applied by the loop in spawn_scripted_wave. Reordering the
// draws inside a case would give different enemies for the same random sequence.
void spawn_one(Game& game, const Entry& entry) {
    switch (entry.make) {
        case Make::StillDisc: spawn_at_random_point(game, K::Scheibe, 40); break;
        case Make::DriftingDisc: {
            Entity& e = spawn_at_random_point(game, K::Scheibe, 40);
            // Two separate statements fix the order of the draws: vx takes the first number, vy
            // the second. A draw of 35 gives (35 - 20) / 5 = 3.0.
            e.vx = drift_component(game);
            e.vy = drift_component(game);
            break;
        }
        case Make::Drone: {
            Entity& e = spawn_at_random_point(game, K::Drohne, 25);
            e.angle = game.random_int(360);
            break;
        }
        case Make::Beamer: {
            Entity& e = spawn_at_random_point(game, K::Beamer, 30);
            e.cooldown = game.random_int(60);
            break;
        }
        case Make::Hunter: {
            Entity& e = spawn_at_random_point(game, K::Hunter, 25);
            e.angle = game.random_int(360);
            break;
        }
        case Make::Shooter: draw_shooter_spin(game, spawn_at_random_point(game, K::Shooter, 40)); break;
        case Make::Beamer2: {
            Entity& e = spawn_at_random_point(game, K::Beamer2, 30);
            e.cooldown = game.random_int(150);
            break;
        }
        case Make::Battlebot: {
            Entity& e = spawn_at_random_point(game, K::Battlebot, 30);
            // The entity keeps its position as double while the point was drawn in integers, so
            // rounding gives back exactly the drawn point.
            e.target_x = nearest(e.x);  // whole numbers already
            e.target_y = nearest(e.y);
            e.counter = 2;
            break;
        }
        case Make::FixedAt: spawn_entity(game, entry.kind, entry.x, entry.y).cooldown = entry.cooldown; break;
        case Make::FixedRandomCooldown: {
            Entity& e = spawn_entity(game, entry.kind, entry.x, entry.y);
            e.cooldown = game.random_int(entry.cooldown);
            break;
        }
        case Make::ShooterAt: draw_shooter_spin(game, spawn_entity(game, K::Shooter, entry.x, entry.y)); break;
        case Make::Snake: spawn_snake(game, entry.snake); break;
    }
}

// Ends the game by switching its state; the title and colour set here are for the result shown
// with the highscores.
void won(Game& game) {
    game.game_state = GameState::Highscores;
    game.result_title = "Gewonnen";
    game.result_title_color = 0xff00;  // green
    game.sounds.add(Sound::Won, 512);
}

}  // namespace

// level is the number of the wave to spawn next. The boss is not in the entity list, so
// boss_active has to be tested as well: it holds back the next wave until update_boss clears it
// after the death delay.
void check_wave(Game& game) {
    if (!game.entities.empty() || game.boss_active != 0) return;
    if (game.endless_mode != 0) spawn_endless_wave(game);
    else spawn_scripted_wave(game, game.level);
    // Raised only after spawning, since both spawners read the old value: endless level 0 gives
    // one enemy. The boss wave leaves level at 30, so the check after the boss's removal asks for
    // wave 30 and wins the game.
    game.level += 1;  // also after the won transition
}

// Wave 29 starts the boss and adds no entities, 0 to 28 come from the table, and every other
// number counts as a win.
void spawn_scripted_wave(Game& game, int wave) {
    if (wave == last_scripted_wave) {
        activate_boss(game);
        return;
    }
    // Together with the boss test above, this leaves only 0 to 28, the valid indices of script.
    if (wave < 0 || wave > last_scripted_wave) {
        won(game);
        return;
    }
    for (const Entry& entry : script[wave]) {
        for (int i = 0; i < entry.count; ++i) spawn_one(game, entry);
    }
}

// Builds a head and five body segments in a column at x = 500, the segments trailing behind the
// head's facing direction, and links them through the head's segments array.
void spawn_snake(Game& game, SnakePlacement placement) {
    // Segment i, from 1 to 5, stands at first_y + step_y * (i - 1). In the arena the head is at
    // 400 and the segments at 450 to 650; from below 800 and 850 to 1050; from above 0 and -50 to
    // -250, so the step turns negative there.
    double head_y = 400, first_y = 450, step_y = 50;  // in the arena
    int angle = 0, cooldown = 0;
    if (placement == SnakePlacement::FromBelow) {
        head_y = 800;
        first_y = 850;
    } else if (placement == SnakePlacement::FromAbove) {
        head_y = 0;
        first_y = -50;
        step_y = -50;
        angle = 180;  // facing down into the screen
        cooldown = 40;
    }
    Entity& head = spawn_entity(game, EntityKind::SnakeH, 500, head_y);
    head.angle = angle;
    head.cooldown = cooldown;
    // The draw is 0 to 20, divided as a double to give steps of 0.1: 7 gives 2.7. Speed is drawn
    // before turn.
    head.speed = game.random_int(20) / 10.0 + 2;  // 2.0 .. 4.0
    head.turn = game.random_int(20) / 10.0 + 2;
    // Set before the loop, which reaches the head through this pointer. Head and segments are held
    // by address, so entities.add() must not move existing entities.
    game.linked_entity = &head;
    for (int i = 1; i <= 5; ++i) {
        Entity& segment = spawn_entity(game, EntityKind::SnakeB, 500, first_y + step_y * (i - 1));
        segment.angle = angle;
        game.linked_entity->segments[i - 1] = &segment;
    }
}

std::pair<int, int> random_arena_point(Game& game, int margin) {
    return random_point(game, margin);  // x drawn first
}

// The reference is to the entity inside the list; callers use it to set the fields that differ
// from zero, such as angle or cooldown.
Entity& spawn_entity(Game& game, EntityKind kind, double x, double y) {
    // The list is walked to its end every frame (or empty), so this appends.
    Entity& e = game.entities.add();
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

}  // namespace ombrast

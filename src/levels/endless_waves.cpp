// Endless game: every wave holds one enemy more than the last, each of a
// random kind. No snakes and no boss.
#include "levels/endless_waves.hpp"

#include "levels/waves.hpp"

namespace ombrast {
namespace {

constexpr int choice_count = 9;  // rows of the choice table, drawn as random_int(8)

struct ChoiceRow {
    EntityKind kind;
    int margin;  // random point this far from the screen edges
};

constexpr ChoiceRow choice_rows[choice_count] = {
    {EntityKind::Drohne, 25}, {EntityKind::Scheibe, 40}, {EntityKind::MGBot, 25},
    {EntityKind::Beamer, 30}, {EntityKind::Hunter, 25},  {EntityKind::Shooter, 40},
    {EntityKind::Double, 30}, {EntityKind::Beamer2, 30}, {EntityKind::Battlebot, 30},
};

// One enemy of the kind chosen by c; draws x, then y, then its own fields.
void spawn_choice(Game& game, int c) {
    const ChoiceRow& row = choice_rows[c];
    const auto [x, y] = random_arena_point(game, row.margin);
    Entity& e = spawn_entity(game, row.kind, x, y);
    switch (row.kind) {
        case EntityKind::Drohne:
        case EntityKind::Hunter:
            e.angle = game.random_int(360);
            break;
        case EntityKind::Scheibe: {
            const int vx = game.random_int(40);
            e.vx = (vx - 20) / 5.0;
            const int vy = game.random_int(40);
            e.vy = (vy - 20) / 5.0;
            break;
        }
        case EntityKind::MGBot:
            e.cooldown = game.random_int(220);
            break;
        case EntityKind::Beamer:
            e.cooldown = game.random_int(60);
            break;
        case EntityKind::Shooter: {
            e.angle = game.random_int(360);
            const int spin = game.random_int(1);
            e.turn = (spin == 1) ? 3.0 : -3.0;
            break;
        }
        case EntityKind::Double:
            e.cooldown = game.random_int(180);
            break;
        case EntityKind::Beamer2:
            e.cooldown = game.random_int(150);
            break;
        case EntityKind::Battlebot:
            e.target_x = x;
            e.target_y = y;
            e.counter = 2;  // spawned armed: the first missile comes in its first frame
            break;
        default:
            break;
    }
}

}  // namespace

void spawn_endless_wave(Game& game) {
    const int n = game.level + 1;
    for (int i = 0; i < n; ++i) {
        const int c = game.random_int(choice_count - 1);
        spawn_choice(game, c);
    }
}

}  // namespace ombrast

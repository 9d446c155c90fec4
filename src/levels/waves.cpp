// Placeholder until this module is written; keeps the build linking.
#include "levels/waves.hpp"

namespace ombrast {
void check_wave(Game&) {}
void spawn_scripted_wave(Game&, int) {}
void spawn_snake(Game&, SnakePlacement) {}
std::pair<int, int> random_arena_point(Game&, int) { return {0, 0}; }
Entity& spawn_entity(Game& game, EntityKind kind, double x, double y) {
    Entity& e = game.entities.add();
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}
}  // namespace ombrast

// Placeholder until this module is written; keeps the build linking.
#include "enemies/entity_update.hpp"

namespace ombrast {
void update_entities(Game&) {}
bool fade_in(Entity&, int) { return false; }
void hit_reaction(Game&, Entity&, int, int, int) {}
void remove_entity(Game&, Entity&) {}
void draw_centred(Game&, int, double, double, int, int) {}
std::pair<double, double> heading(int) { return {0, 0}; }
int bearing_offset(const Game&, const Entity&) { return 0; }
void clamped_turn(Entity&, int, int) {}
void rate_turn(Entity&, int) {}
std::pair<double, double> aim_point(Game&, const Entity&) { return {0, 0}; }
std::optional<std::pair<double, double>> aimed_velocity(double, double, double, double, double) { return std::nullopt; }
std::pair<int, int> random_point(Game&, int) { return {0, 0}; }
Shot& fire_shot(Game& game, ShotKind, double, double, double, double, int) { return game.shots.add(); }
}  // namespace ombrast

#pragma once
// The entity walk and the steps every enemy behaviour shares.

#include <optional>
#include <utility>

#include "state/game.hpp"

namespace ombrast {

// Walks the entity list once and runs each entity's behaviour.
void update_entities(Game& game);

// Fade-in with the kind's step: true in the frame the entity became active.
bool fade_in(Entity& e, int step);

// After drawing the body: a reported hit starts the white flash; the flash is
// drawn at (x, y) with the quad's current rotation and zoom, then falls by 20.
void hit_reaction(Game& game, Entity& e, int flash_quad, int x, int y);

// Removes the current entity of the walk and pays its kind's score.
void remove_entity(Game& game, Entity& e);

// Draws a quad at (nearest(x - half), nearest(y - half)).
void draw_centred(Game& game, int quad, double x, double y, int half, int alpha);

// A quad's rotation is shared by every entity drawn with it, so it is set to
// the entity's angle before each draw of the body or of the flash.
void draw_rotated(Game& game, int quad, const Entity& e, int half);
void flash_rotated(Game& game, int quad, Entity& e, int half);

// Heading vector of an angle: (sin, -cos).
std::pair<double, double> heading(int angle);

// Unrounded distance from the entity's centre to the player.
double distance_to_player(const Game& game, const Entity& e);

// Bearing of the player relative to the heading, -180..180; positive: clockwise.
int bearing_offset(const Game& game, const Entity& e);

// Turns by b, but at most by limit degrees.
void clamped_turn(Entity& e, int b, int limit);

// Turns by b, but at most by the real turn rate (SnakeH, Hunter).
void rate_turn(Entity& e, int b);

// The player, scattered by up to 25 pixels per axis when farther than 150.
std::pair<double, double> aim_point(Game& game, const Entity& e);

// Velocity of speed s from (x, y) towards (ax, ay); none when the rounded
// distance is 0 (the shot would have no direction).
std::optional<std::pair<double, double>> aimed_velocity(double x, double y, double ax, double ay, double s);

// (m + random_int(1024 - 2m), m + random_int(768 - 2m)), x drawn first.
std::pair<int, int> random_point(Game& game, int margin);

// Appends a hostile shot to the shot list, silently.
Shot& add_hostile_shot(Game& game, ShotKind kind, double x, double y, double vx, double vy, int damage);

// Appends a hostile shot and makes its kind's firing sound.
Shot& fire_shot(Game& game, ShotKind kind, double x, double y, double vx, double vy, int damage);

}  // namespace ombrast

#pragma once
// One update per kind, each working on the current entity of the walk.

#include "state/game.hpp"

namespace ombrast {

void update_disc(Game& game, Entity& e);           // Scheibe
void update_drone(Game& game, Entity& e);          // Drohne
void update_mgbot(Game& game, Entity& e);          // MGBot
void update_shooter(Game& game, Entity& e);        // Shooter
void update_double(Game& game, Entity& e);         // Double
void update_hunter(Game& game, Entity& e);         // Hunter
void update_beamer(Game& game, Entity& e);         // Beamer and Beamer2
void update_snake_head(Game& game, Entity& e);     // SnakeH
void update_snake_segment(Game& game, Entity& e);  // SnakeB
void update_battlebot(Game& game, Entity& e);      // Battlebot

}  // namespace ombrast

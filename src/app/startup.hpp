#pragma once
#include "state/game.hpp"

namespace ombrast {

// From nothing to the first menu frame, with the files already rooted: title
// and icon, key maps, frame rate, fonts, colour keys, sprites and quads, lists,
// highscore table.
void startup(Game& game);

// Only the game's own state as start-up leaves it, for a second game on a
// screen whose fonts and images are loaded already.
void start_state(Game& game);

// Releases the display resources in their shutdown order.
void shutdown(Game& game);

}  // namespace ombrast

#pragma once
#include <string>
#include <vector>

#include "state/game.hpp"

namespace ombrast {

// Entering the highscore screen: prepares the pending entry 10 (named after a
// game, score 0 otherwise), loads Highscore.txt and sorts entries 0..10.
void enter_highscores(Game& game);

void highscores_frame(Game& game);

// While the run behind game.watch_row plays, the table stands still: only Esc
// (back to the table) and Space (the run twice as fast, up to four times,
// then as recorded again) are read.
void watching_frame(Game& game);

// Writes the named rows 0..9; the old file survives any failure, which is
// said in one line on stderr.
bool save_highscores(Game& game);

}  // namespace ombrast

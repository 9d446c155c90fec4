#pragma once
#include "platform/base/input.hpp"
#include "state/game.hpp"

namespace ombrast {

enum class FrameResult { Continue, Quit };

// One pass of the main loop: the state-entry actions when a new state begins,
// one frame of the current state, and the flip. Quit when the menu ended the
// program (that frame is neither finished nor flipped).
FrameResult run_frame(Game& game);

// One pass with the frame's input: the input is first kept within what an
// input script can express (so a recording of it replays exactly, and it is
// left so for the recorder), then handed to the game, then the pass runs.
FrameResult run_frame(Game& game, platform::InputFrame& input);

// The state-entry actions of game.game_state.
void enter_state(Game& game);

// On entering Playing: empties the lists and restores life and score.
void new_game_reset(Game& game);

}  // namespace ombrast

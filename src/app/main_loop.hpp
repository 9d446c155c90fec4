#pragma once
#include "platform/base/input.hpp"
#include "state/game.hpp"

namespace ombrast {

enum class FrameResult { Continue, Quit };

// Menu frames in a row without input (30 s) after which the demo shows.
constexpr int demo_after_frames = 1800;

// One pass of the main loop: the state-entry actions when a new state begins,
// one frame of the current state, and the flip. Quit when the menu ended the
// program (that frame is neither finished nor flipped).
FrameResult run_frame(Game& game);
// The same pass without the flip, for a caller that draws over the frame.
FrameResult run_pass(Game& game);

// One pass with the frame's input: the input is first kept within what an
// input script can express (so a recording of it replays exactly, and it is
// left so for the recorder), then handed to the game, then the pass runs.
// Buttons and keys pressed to end a rest on the menu are kept from the game
// until they are let go, so whatever ends the demo is not acted on.
FrameResult run_frame(Game& game, platform::InputFrame& input);
FrameResult run_pass(Game& game, platform::InputFrame& input);

// What the game was handed: the input less what ended a rest.
platform::InputFrame fed_input(const Game& game, const platform::InputFrame& input);

// The menu has rested long enough for the demo (it shows over the menu until input).
bool demo_due(const Game& game);

// The state-entry actions of game.game_state.
void enter_state(Game& game);

// On entering Playing: empties the lists and restores life and score.
void new_game_reset(Game& game);

}  // namespace ombrast

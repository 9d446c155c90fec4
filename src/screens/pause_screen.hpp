#pragma once
#include "state/game.hpp"

namespace ombrast {

// The arena as it stood when the game stopped (by P or by losing the focus),
// darkened, with "Pause" in the middle and how to go on below it. The first
// call after a running frame takes the picture from the frame still on the
// screen; later calls show that same picture, so it never darkens further.
void draw_frozen_arena(Game& game);

// Makes what the pause's first frame needs before any pause: the picture's
// memory, the veil and the two texts in the game's language. Changes nothing
// that is shown or played; repeated, it only finds them ready (a language
// changed since renders its texts).
void prepare_pause(Game& game);

}  // namespace ombrast

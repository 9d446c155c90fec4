#pragma once
// The SDL backend: a window or, headless, SDL's dummy driver; SDL_ttf's
// fonts found through fontconfig; SDL's audio queue.

#include <memory>
#include <string>

#include "platform/facade/backend.hpp"
#include "platform/facade/screen.hpp"

namespace ombrast::platform::sdl {

// The display and the fonts; both null, with the reason in error, when
// they cannot be had.
Backend open_backend(const DisplayOptions& options, std::string& error);

// Without a display SDL would fall back to a window nobody sees. A video
// driver named in SDL_VIDEODRIVER is the player's choice and is honoured.
bool display_reachable(const DisplayOptions& options);

}  // namespace ombrast::platform::sdl

#pragma once
// The browser backend: the page's canvas (or, headless, no display at all),
// the Liberation fonts through stb_truetype, and Web Audio.

#include <memory>
#include <string>

#include "platform/facade/backend.hpp"
#include "platform/facade/screen.hpp"

namespace ombrast::platform::web {

Backend open_backend(const DisplayOptions& options, std::string& error);

// The page is always there to be drawn on.
inline bool display_reachable(const DisplayOptions&) { return true; }

// Web Audio through the page; it stays silent until the page has a running
// audio context (after the player's first click) and when the browser refuses one.
std::unique_ptr<SoundCard> open_sound_card();

}  // namespace ombrast::platform::web

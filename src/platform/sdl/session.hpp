#pragma once
// SDL and SDL_ttf are process-wide; tests open many screens one after another
// (and a window and a headless target may even be open together), so the
// libraries live from the first hold to the last one let go.

#include <string>

namespace ombrast::platform::sdl {

class SessionHold {
public:
    // Initialises SDL's video (with its dummy driver when headless, whatever
    // SDL_VIDEODRIVER says) and SDL_ttf unless they already are. False, with
    // the reason in error, when they cannot be.
    bool acquire(bool headless, std::string& error);
    SessionHold() = default;
    ~SessionHold();
    SessionHold(const SessionHold&) = delete;
    SessionHold& operator=(const SessionHold&) = delete;

private:
    bool held_ = false;
};

}  // namespace ombrast::platform::sdl

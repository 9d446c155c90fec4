#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/sdl/session.hpp"

namespace ombrast::platform::sdl {
namespace {

// Number of holds on the libraries. The only process-wide state of the
// display code: SDL itself is process-wide.
int open_sessions = 0;

bool session_acquire(bool headless, std::string& error) {
    if (open_sessions > 0) {
        ++open_sessions;
        return true;
    }
    if (headless) {
        // Overrides a user's SDL_VIDEODRIVER so that headless never needs a
        // display; reset afterwards so a later window gets the real driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    const int video = SDL_Init(SDL_INIT_VIDEO);
    if (headless) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (video != 0) {
        error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("TTF_Init: ") + TTF_GetError();
        SDL_Quit();
        return false;
    }
    open_sessions = 1;
    return true;
}

void session_release() {
    if (open_sessions <= 0) return;
    if (--open_sessions == 0) {
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace

bool SessionHold::acquire(bool headless, std::string& error) {
    if (held_) return true;
    held_ = session_acquire(headless, error);
    return held_;
}

SessionHold::~SessionHold() {
    if (held_) session_release();
}

}  // namespace ombrast::platform::sdl

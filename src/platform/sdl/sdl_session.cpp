// SDL and SDL_ttf are process-wide; tests open many Screens one after another
// (and a window and a headless target may even be open together), so the
// libraries live from the first open Screen to the last closed one.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// Number of Screens holding the libraries. The only process-wide state of the
// display code: SDL itself is process-wide.
int open_sessions = 0;

}  // namespace

bool sdl_session_acquire(bool headless, std::string& error) {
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

void sdl_session_release() {
    if (open_sessions <= 0) return;
    if (--open_sessions == 0) {
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace ombrast::platform

#pragma once
// Text through SDL_ttf, its faces found by name through fontconfig.

#include <memory>
#include <string>

#include "platform/drawing/font_rasteriser.hpp"
#include "platform/sdl/session.hpp"

namespace ombrast::platform::sdl {

// The font file for a face: fontconfig's match when its family is the face or
// its metric-compatible Liberation face, else the Liberation file for the
// faces we know. Empty when there is none.
std::string find_font_file(const std::string& face);

class TtfRasteriser : public FontRasteriser {
public:
    // False, with the reason in error, when SDL_ttf cannot start.
    bool start(bool headless, std::string& error) { return session_.acquire(headless, error); }
    std::unique_ptr<Font> open(const std::string& face, int size) override;

private:
    SessionHold session_;
};

}  // namespace ombrast::platform::sdl

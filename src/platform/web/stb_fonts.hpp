#pragma once
// Faces by name from the Liberation fonts packed with the page's data,
// rasterised by stb_truetype: the browser has neither fontconfig nor SDL_ttf.
// The metrics follow SDL_ttf's (a size is pixels per em, a line is the
// ascent and descent rounded up), so texts take the same room as on the
// desktop within a pixel; the glyphs' edges differ slightly.

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/font_rasteriser.hpp"

namespace ombrast::platform::web {

class StbRasteriser : public FontRasteriser {
public:
    std::unique_ptr<Font> open(const std::string& face, int size) override;

private:
    // Font files stay loaded: every Font of a face reads its bytes.
    std::vector<std::pair<std::string, std::shared_ptr<const std::vector<unsigned char>>>> files_;
};

}  // namespace ombrast::platform::web

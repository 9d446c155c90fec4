#pragma once
// What a backend provides to turn text into pixels: faces found by name and
// rasterised antialiased. The caches of rendered and measured texts are our
// own (facade/text.cpp); a backend only measures and renders.

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/compositor.hpp"
#include "platform/drawing/frame.hpp"

namespace ombrast::platform {

// One face at one size. Texts are UTF-8.
class Font {
public:
    virtual ~Font() = default;
    // The height of a line, pixels.
    virtual int height() const = 0;
    // The size of the whole text, pixels; false when it cannot be measured.
    virtual bool measure(const std::string& utf8, int& width, int& height) const = 0;
    // How many characters from the start fit into max_width pixels.
    virtual bool fitting(const std::string& utf8, int max_width, int& characters) const = 0;
    // The text in colour: width x height texels 0xAARRGGBB, the glyphs'
    // coverage as alpha. False when nothing could be rendered.
    virtual bool render(const std::string& utf8, Color colour, std::vector<Pixel>& texels, int& width,
                        int& height) const = 0;
};

class FontRasteriser {
public:
    virtual ~FontRasteriser() = default;
    // The face (a family name such as "Arial"; a metric-compatible face will
    // do) at a size in pixels; nullptr when there is none.
    virtual std::unique_ptr<Font> open(const std::string& face, int size) = 0;
};

}  // namespace ombrast::platform

// A sprite's frame-ready pixels: its image with the colour key turned into
// alpha 0.

#include "platform/drawing/soft_draw.hpp"

namespace ombrast::platform {

void keyed_texels(const Image& image, Color key, std::vector<Pixel>& out) {
    const Rgb k = unpack(key);
    out.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    const std::uint8_t* s = image.rgba.data();
    for (Pixel& p : out) {
        const bool keyed = s[0] == k.r && s[1] == k.g && s[2] == k.b;
        const Pixel alpha = keyed ? 0 : s[3];
        p = (alpha << 24) | (Pixel{s[0]} << 16) | (Pixel{s[1]} << 8) | Pixel{s[2]};
        s += 4;
    }
}

}  // namespace ombrast::platform

// Sprites are drawn from their frame-ready pixels, made from the image at the
// first draw after the image or its key changed.

#include "platform/screen_internal.hpp"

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

const SpriteSlot* Screen::Impl::drawable(int id) {
    SpriteSlot* s = sprite(id);
    if (s == nullptr || !s->present || s->image.empty()) return nullptr;
    if (s->dirty) {
        keyed_texels(s->image, s->key, s->texels);
        s->version = ++versions;
        s->dirty = false;
    }
    return s;
}

}  // namespace ombrast::platform

// Sprites are drawn from their frame-ready pixels, made from the image at the
// first draw after the image or its key changed.

#include "platform/facade/screen_internal.hpp"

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

namespace {

// Sparks, shots, the enemies and the HUD's digit strips (275 x 50, a digit
// cut from them at a time) are made ready at 8 bytes a pixel; the boss, the
// previews and the banner are drawn straight from their texels.
constexpr int max_weighted_pixels = 300 * 50;
// Sparks and shots fade through every alpha: sprites this small are made
// ready for all of them at once (at most 512 KB), so that fading allocates
// nothing.
constexpr int max_fading_pixels = 16 * 16;

}  // namespace

SpriteSlot* Screen::Impl::drawable_after_change(int id) {
    SpriteSlot* s = sprite(id);
    if (s == nullptr || !s->present || s->image.empty()) return nullptr;
    if (s->dirty) {
        finish_drawing();  // pending draws still read the old texels
        keyed_texels(s->image, s->key, s->texels);
        for (std::vector<std::uint16_t>& w : s->weights) w.clear();
        s->version = ++versions;
        s->dirty = false;
    }
    return s;
}

void Screen::Impl::make_ready(int id) {
    if (SpriteSlot* s = drawable(id)) weights_of(*s, 255);
}

const std::uint16_t* Screen::Impl::weights_made(SpriteSlot& s, int alpha) {
    const int pixels = s.image.width * s.image.height;
    if (pixels > max_weighted_pixels || alpha <= 0 || alpha > 255) return nullptr;
    const bool fading = pixels <= max_fading_pixels;
    if (!fading && alpha != 255) return nullptr;  // enemies fading in or flashing: few draws, blended as they are
    std::vector<std::uint16_t>& w = s.weights[static_cast<std::size_t>(alpha)];
    if (w.empty()) {
        const Texels texels{s.texels.data(), s.image.width, s.image.height};
        if (fading) {
            for (unsigned a = 1; a <= 255; ++a) make_weights(texels, a, s.weights[a]);
        } else {
            make_weights(texels, 255, w);
        }
    }
    return w.data();
}

}  // namespace ombrast::platform

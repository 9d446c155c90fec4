// Sprites: loaded from PNG files, made, keyed, clipped, drawn and grabbed
// from the frame.
//
// Every sprite keeps its pixels in memory (an Image) and is drawn onto the
// frame from its frame-ready pixels, which carry the colour key as alpha 0
// (colour kept): a transparent draw or a quad skips key pixels by blending,
// an opaque draw, which copies without blending, shows them. Those pixels
// are made from the image at the first draw after the image or its key
// changed.

#include <algorithm>
#include <cstdio>

#include "platform/drawing/soft_draw.hpp"
#include "platform/facade/screen_internal.hpp"
#include "platform/files/printable.hpp"

namespace ombrast::platform {
namespace {

// Larger sprites than this are refused rather than allocated.
constexpr int max_sprite_side = 8192;

bool whole_clip(const Rect& c) { return c.x == -1 && c.y == -1 && c.w == -1 && c.h == -1; }

// The overlap of two rectangles; false when there is none (an empty
// rectangle overlaps nothing).
bool intersect(const Rect& a, const Rect& b, Rect& out) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return false;
    const long long x0 = std::max(a.x, b.x);
    const long long y0 = std::max(a.y, b.y);
    const long long x1 = std::min(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
    const long long y1 = std::min(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
    if (x1 <= x0 || y1 <= y0) return false;
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

// The part of a sprite a draw uses, in image coordinates, and how far its
// top-left moved when the clip reached outside the image.
bool source_part(const SpriteSlot& s, Rect& part, int& shift_x, int& shift_y) {
    const Rect image{0, 0, s.image.width, s.image.height};
    shift_x = shift_y = 0;
    if (whole_clip(s.clip)) {
        part = image;
        return true;
    }
    if (!intersect(s.clip, image, part)) return false;
    shift_x = part.x - s.clip.x;
    shift_y = part.y - s.clip.y;
    return true;
}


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

SpriteSlot* Screen::Impl::sprite(int id) {
    if (id < 0 || id >= max_sprites) return nullptr;
    return &sprites[static_cast<std::size_t>(id)];
}

const SpriteSlot* Screen::Impl::sprite(int id) const {
    if (id < 0 || id >= max_sprites) return nullptr;
    return &sprites[static_cast<std::size_t>(id)];
}

std::uint64_t Screen::Impl::image_bytes_left() const {
    std::uint64_t used = 0;
    for (const SpriteSlot& s : sprites) used += s.image.rgba.size();
    return used < max_image_bytes ? max_image_bytes - used : 0;
}

void Screen::Impl::release_sprite(SpriteSlot& s) {
    finish_drawing();
    s.present = false;
    s.image = Image();
    s.texels.clear();
    s.clip = {-1, -1, -1, -1};
    s.dirty = true;
}
// --- sprites ----------------------------------------------------------------------

// An image refused for its size is left out like a corrupt one, but said once,
// since nobody would guess why it is missing.
void Screen::Impl::name_refused_image(const std::string& path, const std::string& why) {
    if (std::find(refused_images.begin(), refused_images.end(), path) != refused_images.end()) return;
    refused_images.push_back(path);
    std::fprintf(stderr, "ombrast: %s: %s; it is left out\n", printable(path).c_str(), why.c_str());
}

bool Screen::sprite_load(int id, const std::string& path, bool as_texture) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return false;
    m.release_sprite(*s);
    std::string refusal;
    std::optional<Image> image = png_load(path, &refusal, m.image_bytes_left());
    if (!refusal.empty()) m.name_refused_image(path, refusal);
    if (!image || image->empty() || image->width > max_sprite_side || image->height > max_sprite_side) return false;
    s->image = std::move(*image);
    s->present = true;
    s->key = m.default_key;
    s->as_texture = as_texture;
    s->dirty = true;
    m.make_ready(id);
    return true;
}

void Screen::sprite_create(int id, int width, int height, bool as_texture) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return;
    m.release_sprite(*s);
    if (width <= 0 || height <= 0 || width > max_sprite_side || height > max_sprite_side) return;
    s->image = Image(width, height);
    for (std::size_t i = 3; i < s->image.rgba.size(); i += 4) s->image.rgba[i] = 255;  // opaque black
    s->present = true;
    s->key = m.default_key;
    s->as_texture = as_texture;
    s->dirty = true;
}

void Screen::sprite_set_colorkey(int id, Color key) {
    key &= 0xffffff;
    if (id == -1) {
        impl_->default_key = key;
        return;
    }
    if (SpriteSlot* s = impl_->sprite(id)) {
        s->key = key;
        s->dirty = true;
    }
}

bool Screen::sprite_exists(int id) const {
    const SpriteSlot* s = impl_->sprite(id);
    return s != nullptr && s->present;
}

int Screen::sprite_width(int id) const { return sprite_exists(id) ? impl_->sprite(id)->image.width : 0; }
int Screen::sprite_height(int id) const { return sprite_exists(id) ? impl_->sprite(id)->image.height : 0; }

const Image* Screen::sprite_image(int id) const { return sprite_exists(id) ? &impl_->sprite(id)->image : nullptr; }

void Screen::sprite_clip(int id, int x, int y, int w, int h) {
    if (SpriteSlot* s = impl_->sprite(id)) s->clip = {x, y, w, h};
}

namespace {

// Sprites are always drawn onto the frame, whatever drawing target is open.
void blit(Screen::Impl& m, int id, int x, int y, bool keyed) {
    SpriteSlot* s = m.drawable(id);
    if (s == nullptr) return;
    Rect part;
    int shift_x = 0;
    int shift_y = 0;
    if (!source_part(*s, part, shift_x, shift_y)) return;
    DrawCommand c = source_command(*s, keyed ? DrawCommand::Kind::blend : DrawCommand::Kind::copy);
    c.part = part;
    c.dst = {x + shift_x, y + shift_y, part.w, part.h};
    if (keyed) c.weights = m.weights_of(*s, 255);
    m.draw(c);
}

}  // namespace

void Screen::sprite_draw(int id, int x, int y) { blit(*impl_, id, x, y, false); }
void Screen::sprite_draw_transparent(int id, int x, int y) { blit(*impl_, id, x, y, true); }

// The frame-ready pixels are made in the same pass as the picture, with the
// key the grab gives the sprite: the pause's picture, 1024x768, is shown by
// the frame after it is taken, and converting it twice cost as much again.
void Screen::sprite_grab(int id, int x, int y, int w, int h) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return;
    const bool same_size = s->present && w > 0 && h > 0 && s->image.width == w && s->image.height == h;
    if (!same_size) {
        m.release_sprite(*s);  // composes what is pending, so the grab sees it
    } else {
        m.finish_drawing();  // the same, and pending draws of the old pixels are done with them
    }
    if (w <= 0 || h <= 0 || w > max_sprite_side || h > max_sprite_side) return;
    if (!same_size) s->image = Image(w, h);
    Image& image = s->image;
    s->texels.resize(image.rgba.size() / 4);
    const Pixel key = frame_pixel(m.default_key) & 0xffffffu;
    const auto ready = [key](Pixel rgb) { return rgb == key ? rgb : rgb | opaque_black; };
    const Rect wanted{x, y, w, h};
    const Rect frame{0, 0, screen_width, screen_height};
    Rect seen;
    const bool overlaps = intersect(wanted, frame, seen);
    if (!overlaps || seen.w != w || seen.h != h) {  // what lies outside the screen is black
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
            image.rgba[i + 3] = 255;
        }
        std::fill(s->texels.begin(), s->texels.end(), ready(0));
    }
    if (overlaps) {
        for (int r = 0; r < seen.h; ++r) {
            const Pixel* from = &m.frame_at(seen.x, seen.y + r);
            std::uint8_t* to = image.at(seen.x - x, seen.y - y + r);
            Pixel* texel = &s->texels[static_cast<std::size_t>(seen.y - y + r) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(seen.x - x)];
            for (int i = 0; i < seen.w; ++i, to += 4) {
                const Pixel rgb = from[i] & 0xffffffu;
                to[0] = static_cast<std::uint8_t>(rgb >> 16);
                to[1] = static_cast<std::uint8_t>(rgb >> 8);
                to[2] = static_cast<std::uint8_t>(rgb);
                to[3] = 255;
                texel[i] = ready(rgb);
            }
        }
    }
    for (std::vector<std::uint16_t>& weights : s->weights) weights.clear();
    s->present = true;
    s->clip = {-1, -1, -1, -1};
    s->key = m.default_key;
    s->as_texture = false;
    s->version = ++m.versions;
    s->dirty = false;
}

void Screen::sprite_make_ready(int id) { impl_->drawable(id); }

bool Screen::sprite_save(int id, const std::string& path) {
    const Image* image = sprite_image(id);
    return image != nullptr && png_save(path, *image, true);
}
}  // namespace ombrast::platform

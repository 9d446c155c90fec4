// Sprites, quads, 2D drawing and read-back: the calls the game makes, the same
// for the window and the headless backend.
//
// Every sprite keeps its pixels in memory (an Image) and is drawn from a
// texture made from them: texture sprites loaded from files share the atlas,
// plain sprites and sprites made or remade at run time have their own. Texture pixels carry the colour
// key as alpha 0 (colour kept), so a transparent draw or a quad skips them
// by blending, and an opaque draw, which copies without blending, shows them.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/encoding.hpp"
#include "platform/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// Larger sprites than this are refused rather than allocated.
constexpr int max_sprite_side = 8192;
// Angles are kept as set but folded back before they could overflow.
constexpr int angle_fold = 360 * 1000000;

bool whole_clip(const SDL_Rect& c) { return c.x == -1 && c.y == -1 && c.w == -1 && c.h == -1; }

// The part of a sprite a draw uses, in image coordinates, and how far its
// top-left moved when the clip reached outside the image.
bool source_part(const SpriteSlot& s, SDL_Rect& part, int& shift_x, int& shift_y) {
    const SDL_Rect image{0, 0, s.image.width, s.image.height};
    shift_x = shift_y = 0;
    if (whole_clip(s.clip)) {
        part = image;
        return true;
    }
    if (s.clip.w <= 0 || s.clip.h <= 0) return false;
    if (SDL_IntersectRect(&s.clip, &image, &part) != SDL_TRUE) return false;
    shift_x = part.x - s.clip.x;
    shift_y = part.y - s.clip.y;
    return true;
}

void normalise(int& x, int& w) {
    if (w < 0) {
        x += w;
        w = -w;
    }
}

}  // namespace

Screen::Screen(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Screen::~Screen() = default;

// --- Impl helpers -------------------------------------------------------------

SpriteSlot* Screen::Impl::sprite(int id) {
    if (id < 0 || id >= max_sprites) return nullptr;
    return &sprites[static_cast<std::size_t>(id)];
}

const SpriteSlot* Screen::Impl::sprite(int id) const {
    if (id < 0 || id >= max_sprites) return nullptr;
    return &sprites[static_cast<std::size_t>(id)];
}

// The atlas keeps the sprite's old place until its next rebuild; nobody draws from it.
void Screen::Impl::release_sprite(SpriteSlot& s) {
    if (s.own_texture != nullptr) SDL_DestroyTexture(s.own_texture);
    s.own_texture = nullptr;
    s.present = false;
    s.image = Image();
    s.placement = Placement::none;
    s.clip = {-1, -1, -1, -1};
    s.dirty = true;
}

void Screen::Impl::set_colour(Color c) {
    const Rgb rgb = unpack(c);
    SDL_SetRenderDrawColor(renderer, rgb.r, rgb.g, rgb.b, 255);
}

Image* Screen::Impl::target_image() {
    SpriteSlot* s = sprite(draw_target);
    if (s == nullptr || !s->present) return nullptr;
    return &s->image;
}

void Screen::Impl::mark_target_dirty() {
    if (SpriteSlot* s = sprite(draw_target)) s->dirty = true;
}

// --- display --------------------------------------------------------------------

void Screen::clear(Color colour) {
    impl_->set_colour(colour);
    SDL_RenderClear(impl_->renderer);
}

// --- sprites ----------------------------------------------------------------------

// An image refused for its size is left out like a corrupt one, but said once,
// since nobody would guess why it is missing.
void Screen::Impl::name_refused_image(const std::string& path, const std::string& why) {
    if (std::find(refused_images.begin(), refused_images.end(), path) != refused_images.end()) return;
    refused_images.push_back(path);
    std::fprintf(stderr, "ombrast: %s: %s; it is left out\n", path.c_str(), why.c_str());
}

bool Screen::sprite_load(int id, const std::string& path, bool as_texture) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return false;
    // Texture sprites share the atlas. Plain sprites, and any sprite loaded
    // again (remade at run time), get a texture of their own, so that changing
    // them never forces the atlas to be rebuilt.
    const bool own = !as_texture || s->loaded_before;
    s->loaded_before = true;
    m.release_sprite(*s);
    std::string refusal;
    std::optional<Image> image = png_load(path, &refusal);
    if (!refusal.empty()) m.name_refused_image(path, refusal);
    if (!image || image->empty() || image->width > max_sprite_side || image->height > max_sprite_side) return false;
    s->image = std::move(*image);
    s->present = true;
    s->key = m.default_key;
    s->as_texture = as_texture;
    s->dirty = true;
    s->placement = own ? Placement::own : Placement::atlas;
    if (!own) m.atlas_dirty = true;
    return true;
}

void Screen::sprite_create(int id, int width, int height, bool as_texture) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return;
    s->loaded_before = true;
    m.release_sprite(*s);
    if (width <= 0 || height <= 0 || width > max_sprite_side || height > max_sprite_side) return;
    s->image = Image(width, height);
    for (std::size_t i = 3; i < s->image.rgba.size(); i += 4) s->image.rgba[i] = 255;  // opaque black
    s->present = true;
    s->key = m.default_key;
    s->as_texture = as_texture;
    s->placement = Placement::own;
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

void blit(Screen::Impl& m, int id, int x, int y, bool keyed) {
    SDL_Rect whole;
    SDL_Texture* texture = m.texture_of(id, whole);
    if (texture == nullptr) return;
    SDL_Rect part;
    int shift_x = 0;
    int shift_y = 0;
    if (!source_part(*m.sprite(id), part, shift_x, shift_y)) return;
    const SDL_Rect src{whole.x + part.x, whole.y + part.y, part.w, part.h};
    const SDL_Rect dst{x + shift_x, y + shift_y, part.w, part.h};
    SDL_SetTextureBlendMode(texture, keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderCopy(m.renderer, texture, &src, &dst);
}

}  // namespace

void Screen::sprite_draw(int id, int x, int y) { blit(*impl_, id, x, y, false); }
void Screen::sprite_draw_transparent(int id, int x, int y) { blit(*impl_, id, x, y, true); }

void Screen::sprite_grab(int id, int x, int y, int w, int h) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return;
    s->loaded_before = true;
    m.release_sprite(*s);
    if (w <= 0 || h <= 0 || w > max_sprite_side || h > max_sprite_side) return;
    Image image(w, h);  // parts outside the screen stay black
    const SDL_Rect wanted{x, y, w, h};
    const SDL_Rect frame{0, 0, screen_width, screen_height};
    SDL_Rect seen;
    if (SDL_IntersectRect(&wanted, &frame, &seen) == SDL_TRUE) {
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(seen.w) * seen.h * 4);
        if (SDL_RenderReadPixels(m.renderer, &seen, SDL_PIXELFORMAT_RGBA32, rows.data(), seen.w * 4) == 0) {
            for (int r = 0; r < seen.h; ++r) {
                std::memcpy(image.at(seen.x - x, seen.y - y + r), rows.data() + static_cast<std::size_t>(r) * seen.w * 4,
                            static_cast<std::size_t>(seen.w) * 4);
            }
        }
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    s->image = std::move(image);
    s->present = true;
    s->key = m.default_key;
    s->as_texture = false;
    s->placement = Placement::own;
    s->dirty = true;
}

bool Screen::sprite_save(int id, const std::string& path) {
    const Image* image = sprite_image(id);
    return image != nullptr && png_save(path, *image, true);
}

// --- quads --------------------------------------------------------------------------

// A quad shows its sprite as it is when drawn; creating it takes the sprite's
// size as the drawn size and starts unturned. Only sprites loaded or made as
// textures carry quads.
void Screen::quad_create(int quad, int sprite_id) {
    if (quad < 0 || quad >= max_quads) return;
    QuadSlot& q = impl_->quads[static_cast<std::size_t>(quad)];
    q = {};
    if (!sprite_exists(sprite_id) || !impl_->sprite(sprite_id)->as_texture) return;
    const Image& image = impl_->sprite(sprite_id)->image;
    q = {true, sprite_id, 0, image.width, image.height};
}

void Screen::quad_rotate(int quad, int degrees, bool relative) {
    if (quad < 0 || quad >= max_quads) return;
    int& angle = impl_->quads[static_cast<std::size_t>(quad)].angle;
    long long turned = relative ? static_cast<long long>(angle) + degrees : degrees;
    if (turned > angle_fold || turned < -angle_fold) turned %= 360;
    angle = static_cast<int>(turned);
}

int Screen::quad_angle(int quad) const {
    if (quad < 0 || quad >= max_quads) return 0;
    return impl_->quads[static_cast<std::size_t>(quad)].angle;
}

void Screen::quad_zoom(int quad, int width, int height) {
    if (quad < 0 || quad >= max_quads) return;
    QuadSlot& q = impl_->quads[static_cast<std::size_t>(quad)];
    q.width = width;
    q.height = height;
}

void Screen::quad_draw_alpha(int quad, int x, int y, int alpha) {
    if (quad < 0 || quad >= max_quads || alpha <= 0) return;
    Impl& m = *impl_;
    const QuadSlot& q = m.quads[static_cast<std::size_t>(quad)];
    if (!q.present || q.width <= 0 || q.height <= 0) return;
    SDL_Rect src;
    SDL_Texture* texture = m.texture_of(q.sprite, src);
    if (texture == nullptr) return;
    const SDL_Rect dst{x, y, q.width, q.height};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(std::min(alpha, 255)));
    const int angle = q.angle % 360;
    if (angle == 0) {
        SDL_RenderCopy(m.renderer, texture, &src, &dst);
    } else {
        SDL_RenderCopyEx(m.renderer, texture, &src, &dst, angle, nullptr, SDL_FLIP_NONE);  // clockwise about dst's centre
    }
}

void Screen::quad_begin() {}
void Screen::quad_end() {}

void Screen::free_quads() {
    for (QuadSlot& q : impl_->quads) q = {};
}

// --- 2D drawing -----------------------------------------------------------------------

// Each drawing starts in the plain mode: filled boxes, as a new drawing context would.
void Screen::draw_begin(int target) {
    impl_->draw_target = target;
    impl_->mode = 0;
}

void Screen::draw_end() { impl_->draw_target = target_screen; }

void Screen::draw_mode(int mode) { impl_->mode = mode; }

void Screen::draw_box(int x, int y, int w, int h, Color colour) {
    Impl& m = *impl_;
    normalise(x, w);
    normalise(y, h);
    if (w == 0 || h == 0) return;
    const bool outline = (m.mode & mode_outline) != 0;
    if (m.drawing_on_sprite()) {
        Image* image = m.target_image();
        if (image == nullptr) return;
        if (outline) {
            soft_outline_rect(*image, x, y, w, h, colour);
        } else {
            soft_fill_rect(*image, x, y, w, h, colour);
        }
        m.mark_target_dirty();
        return;
    }
    m.set_colour(colour);
    if (!outline) {
        const SDL_Rect r{x, y, w, h};
        SDL_RenderFillRect(m.renderer, &r);
        return;
    }
    const SDL_Rect sides[4] = {{x, y, w, 1}, {x, y + h - 1, w, 1}, {x, y, 1, h}, {x + w - 1, y, 1, h}};
    SDL_RenderFillRects(m.renderer, sides, 4);
}

namespace {

void draw_points(Screen::Impl& m, Color colour) {
    if (m.drawing_on_sprite()) {
        if (Image* image = m.target_image()) {
            soft_points(*image, m.points, colour);
            m.mark_target_dirty();
        }
        return;
    }
    if (m.points.empty()) return;
    m.set_colour(colour);
    SDL_RenderDrawPoints(m.renderer, m.points.data(), static_cast<int>(m.points.size()));
}

void target_size(Screen::Impl& m, int& w, int& h) {
    w = screen_width;
    h = screen_height;
    if (m.drawing_on_sprite()) {
        const Image* image = m.target_image();
        w = image != nullptr ? image->width : 0;
        h = image != nullptr ? image->height : 0;
    }
}

}  // namespace

void Screen::draw_line(int x, int y, int dx, int dy, Color colour) {
    Impl& m = *impl_;
    int w = 0;
    int h = 0;
    target_size(m, w, h);
    m.points.clear();
    line_points(x, y, dx, dy, w, h, m.points);
    draw_points(m, colour);
}

void Screen::draw_circle(int x, int y, int radius, Color colour) {
    Impl& m = *impl_;
    int w = 0;
    int h = 0;
    target_size(m, w, h);
    m.points.clear();
    circle_points(x, y, radius, w, h, m.points);
    draw_points(m, colour);
}

// Text never has a background box: every caller draws it transparent.
void Screen::draw_text(int x, int y, const std::string& text, Color colour) {
    Impl& m = *impl_;
    if (text.empty()) return;
    if (m.drawing_on_sprite()) {
        Image* image = m.target_image();
        TTF_Font* font = m.current_font();
        if (image == nullptr || font == nullptr) return;
        const Rgb c = unpack(colour);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, cp1252_to_utf8(text).c_str(), SDL_Color{c.r, c.g, c.b, 255});
        if (rendered == nullptr) return;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (rgba == nullptr) return;
        soft_blend_text(*image, *rgba, x, y, m.sprite(m.draw_target)->key);
        SDL_FreeSurface(rgba);
        m.mark_target_dirty();
        return;
    }
    const TextEntry* entry = m.cached_text(text, colour);
    if (entry == nullptr) return;
    const SDL_Rect dst{x, y, entry->w, entry->h};
    SDL_RenderCopy(m.renderer, entry->texture, nullptr, &dst);
}

// --- read-back ----------------------------------------------------------------------------

Image Screen::read_screen() {
    Image image(screen_width, screen_height);
    if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), screen_width * 4) != 0) {
        std::fill(image.rgba.begin(), image.rgba.end(), 0);
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

Color Screen::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    std::uint8_t p[4] = {0, 0, 0, 0};
    const SDL_Rect r{x, y, 1, 1};
    if (SDL_RenderReadPixels(impl_->renderer, &r, SDL_PIXELFORMAT_RGBA32, p, 4) != 0) return 0;
    return pack(p[0], p[1], p[2]);
}

}  // namespace ombrast::platform

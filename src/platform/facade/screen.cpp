// Sprites, quads, 2D drawing and read-back: the calls the game makes, the same
// for the window and the headless backend.
//
// Every sprite keeps its pixels in memory (an Image) and is drawn onto the
// frame from its frame-ready pixels, which carry the colour key as alpha 0
// (colour kept): a transparent draw or a quad skips key pixels by blending,
// an opaque draw, which copies without blending, shows them.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/encoding.hpp"
#include "platform/facade/screen_internal.hpp"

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

void Screen::Impl::release_sprite(SpriteSlot& s) {
    finish_drawing();
    s.present = false;
    s.image = Image();
    s.texels.clear();
    s.clip = {-1, -1, -1, -1};
    s.dirty = true;
}

void Screen::Impl::draw(const DrawCommand& command) {
    DrawCommand c = command;
    damage.note(c, points.data());
    const std::uint64_t* cells = damage.cleared().data();
    if (compose) {
        if (composes_at_once()) {
            run_command(frame_target(), c, points.data(), cells, turned);
        } else {
            pending.append(c, points.data(), cells);
        }
    }
    if (recording != nullptr) recording->append(c, points.data(), cells);
}

void Screen::Impl::finish_drawing() {
    if (pending.commands.empty()) return;
    bands->compose(frame_target(), pending);
    pending.clear();
}

void Screen::Impl::use_draw_threads(int threads) {
    finish_drawing();
    bands = std::make_unique<BandPool>(threads);
}

void Screen::Impl::draw_points(Pixel colour) {
    if (points.empty()) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::points;
    c.colour = colour;
    c.point_count = static_cast<int>(points.size());
    draw(c);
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
    DrawCommand c;
    c.dst = {0, 0, screen_width, screen_height};
    c.colour = frame_pixel(colour);
    impl_->draw(c);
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

DrawCommand source_command(const SpriteSlot& s, DrawCommand::Kind kind) {
    DrawCommand c;
    c.kind = kind;
    c.src = {s.texels.data(), s.image.width, s.image.height};
    c.version = s.version;
    c.part = {0, 0, s.image.width, s.image.height};
    return c;
}

// Sprites are always drawn onto the frame, whatever drawing target is open.
void blit(Screen::Impl& m, int id, int x, int y, bool keyed) {
    SpriteSlot* s = m.drawable(id);
    if (s == nullptr) return;
    SDL_Rect part;
    int shift_x = 0;
    int shift_y = 0;
    if (!source_part(*s, part, shift_x, shift_y)) return;
    DrawCommand c = source_command(*s, keyed ? DrawCommand::Kind::blend : DrawCommand::Kind::copy);
    c.part = {part.x, part.y, part.w, part.h};
    c.dst = {x + shift_x, y + shift_y, part.w, part.h};
    if (keyed) c.weights = m.weights_of(*s, 255);
    m.draw(c);
}

}  // namespace

void Screen::sprite_draw(int id, int x, int y) { blit(*impl_, id, x, y, false); }
void Screen::sprite_draw_transparent(int id, int x, int y) { blit(*impl_, id, x, y, true); }

void Screen::sprite_grab(int id, int x, int y, int w, int h) {
    Impl& m = *impl_;
    SpriteSlot* s = m.sprite(id);
    if (s == nullptr) return;
    m.release_sprite(*s);  // composes what is pending, so the grab sees it
    if (w <= 0 || h <= 0 || w > max_sprite_side || h > max_sprite_side) return;
    Image image(w, h);  // parts outside the screen stay black
    const SDL_Rect wanted{x, y, w, h};
    const SDL_Rect frame{0, 0, screen_width, screen_height};
    SDL_Rect seen;
    if (SDL_IntersectRect(&wanted, &frame, &seen) == SDL_TRUE) {
        for (int r = 0; r < seen.h; ++r) {
            const Pixel* from = &m.frame_at(seen.x, seen.y + r);
            std::uint8_t* to = image.at(seen.x - x, seen.y - y + r);
            for (int i = 0; i < seen.w; ++i, to += 4) {
                to[0] = static_cast<std::uint8_t>(from[i] >> 16);
                to[1] = static_cast<std::uint8_t>(from[i] >> 8);
                to[2] = static_cast<std::uint8_t>(from[i]);
            }
        }
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    s->image = std::move(image);
    s->present = true;
    s->key = m.default_key;
    s->as_texture = false;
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

namespace {

// What a quad draws at an alpha: its sprite (nullptr when it draws nothing),
// and the weights it is blended from when it is drawn whole at its size.
struct QuadLook {
    SpriteSlot* sprite = nullptr;
    const std::uint16_t* weights = nullptr;
    int angle = 0;               // clockwise degrees within one turn (-359..359)
    int width = 0, height = 0;   // drawn size
    int alpha = 0;               // 1..255
};

QuadLook quad_look(Screen::Impl& m, int quad, int alpha) {
    if (quad < 0 || quad >= max_quads || alpha <= 0) return {};
    const QuadSlot& q = m.quads[static_cast<std::size_t>(quad)];
    if (!q.present || q.width <= 0 || q.height <= 0) return {};
    SpriteSlot* s = m.drawable(q.sprite);
    if (s == nullptr) return {};
    QuadLook look{s, nullptr, q.angle % 360, q.width, q.height, std::min(alpha, 255)};
    if (look.angle == 0 && q.width == s->image.width && q.height == s->image.height) look.weights = m.weights_of(*s, look.alpha);
    return look;
}

// A spark or a shot, tens of thousands a frame: straight into the frame.
void blend_at_once(Screen::Impl& m, const QuadLook& look, int x, int y) {
    m.damage.touch(x, y, x + static_cast<long long>(look.width), y + static_cast<long long>(look.height));
    blend_weighted(m.frame_target(), look.weights, look.width, look.height, x, y);
}

}  // namespace

void Screen::quad_draw_alpha(int quad, int x, int y, int alpha) {
    Impl& m = *impl_;
    if (!m.compose && m.recording == nullptr) return;  // nothing would come of it
    const QuadLook look = quad_look(m, quad, alpha);
    if (look.sprite == nullptr) return;
    if (look.weights != nullptr && m.composes_at_once() && m.recording == nullptr) {
        blend_at_once(m, look, x, y);
        return;
    }
    DrawCommand c = source_command(*look.sprite, look.angle == 0 ? DrawCommand::Kind::blend : DrawCommand::Kind::turned);
    c.dst = {x, y, look.width, look.height};
    c.alpha = look.alpha;
    c.degrees = look.angle;  // clockwise about dst's centre
    c.weights = look.weights;
    m.draw(c);
}

void Screen::quads_draw_alpha(std::span<const QuadDraw> draws) {
    Impl& m = *impl_;
    if (!m.compose && m.recording == nullptr) return;  // nothing would come of them
    if (!m.composes_at_once() || m.recording != nullptr) {
        for (const QuadDraw& d : draws) quad_draw_alpha(d.quad, d.x, d.y, d.alpha);
        return;
    }
    // A run of draws of one quad at one alpha (the sparks of one burst, or
    // of one frame's trails) looks the quad up once and is blended in one
    // call; drawing changes no quad.
    const Target t = m.frame_target();
    QuadLook look;
    int quad = -1, alpha = -1;
    std::array<Point, 64> at;  // the run's top-left corners so far
    std::size_t run = 0;
    auto blend_run = [&] {
        blend_weighted_at(t, look.weights, look.width, look.height, at.data(), run);
        run = 0;
    };
    for (const QuadDraw& d : draws) {
        if (d.quad != quad || d.alpha != alpha) {
            blend_run();
            quad = d.quad;
            alpha = d.alpha;
            look = quad_look(m, quad, alpha);
        }
        if (look.weights != nullptr) {
            m.damage.touch(d.x, d.y, d.x + static_cast<long long>(look.width), d.y + static_cast<long long>(look.height));
            at[run++] = {d.x, d.y};
            if (run == at.size()) blend_run();
        } else if (look.sprite != nullptr) {
            quad_draw_alpha(d.quad, d.x, d.y, d.alpha);
        }
    }
    blend_run();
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
    DrawCommand c;
    c.colour = frame_pixel(colour);
    if (!outline) {
        c.dst = {x, y, w, h};
        m.draw(c);
        return;
    }
    for (const Rect side : {Rect{x, y, w, 1}, Rect{x, y + h - 1, w, 1}, Rect{x, y, 1, h}, Rect{x + w - 1, y, 1, h}}) {
        c.dst = side;
        m.draw(c);
    }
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
    m.draw_points(frame_pixel(colour));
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
    DrawCommand c;
    c.kind = DrawCommand::Kind::text;
    c.src = {entry->texels.data(), entry->w, entry->h};
    c.version = entry->version;
    c.part = {0, 0, entry->w, entry->h};
    c.dst = {x, y, entry->w, entry->h};
    m.draw(c);
}

// --- read-back ----------------------------------------------------------------------------

Image Screen::read_screen() {
    impl_->finish_drawing();
    Image image(screen_width, screen_height);
    std::uint8_t* to = image.rgba.data();
    for (int y = 0; y < screen_height; ++y) {
        const Pixel* row = &impl_->frame_at(0, y);
        for (int x = 0; x < screen_width; ++x, to += 4) {
            to[0] = static_cast<std::uint8_t>(row[x] >> 16);
            to[1] = static_cast<std::uint8_t>(row[x] >> 8);
            to[2] = static_cast<std::uint8_t>(row[x]);
            to[3] = 255;
        }
    }
    return image;
}

Color Screen::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    impl_->finish_drawing();
    return game_colour(impl_->frame_at(x, y));
}

}  // namespace ombrast::platform

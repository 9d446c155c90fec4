// Quads: a sprite shown turned, resized and faded, the way the game draws
// its sparks, shots and enemies.

#include <algorithm>
#include <array>

#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// Angles are kept as set but folded back before they could overflow.
constexpr int angle_fold = 360 * 1000000;

}  // namespace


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

}  // namespace ombrast::platform

// The 2D drawing calls: boxes, lines, circles and text, onto the frame or
// straight onto a sprite's own pixels.

#include "platform/base/encoding.hpp"
#include "platform/drawing/soft_draw.hpp"
#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {
namespace {

// A negative extent reaches back from the starting point: x = 10, w = -4 becomes x = 6, w = 4,
// columns 6 to 9.
void normalise(int& x, int& w) {
    if (w < 0) {
        x += w;
        w = -w;
    }
}

}  // namespace

// Null when the target has no slot or its sprite is not present; callers then drop the drawing.
Image* Screen::Impl::target_image() {
    SpriteSlot* s = sprite(draw_target);
    if (s == nullptr || !s->present) return nullptr;
    return &s->image;
}

void Screen::Impl::mark_target_dirty() {
    if (SpriteSlot* s = sprite(draw_target)) s->dirty = true;
}


// Each drawing starts in the plain mode: filled boxes, as a new drawing context would.
void Screen::draw_begin(int target) {
    impl_->draw_target = target;
    impl_->mode = 0;
}

// Only the target is reset; the mode stays until draw_mode or the next draw_begin.
void Screen::draw_end() { impl_->draw_target = target_screen; }

void Screen::draw_mode(int mode) { impl_->mode = mode; }

void Screen::draw_box(int x, int y, int w, int h, Color colour) {
    Impl& m = *impl_;
    normalise(x, w);
    normalise(y, h);
    // Must come before the outline: with w = 0 its right side would land at x - 1, outside the
    // box.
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
    // The sides lie inside the box: for x = 10, w = 5 the right one is column 14. Each corner
    // belongs to two strips.
    for (const Rect side : {Rect{x, y, w, 1}, Rect{x, y + h - 1, w, 1}, Rect{x, y, 1, h}, Rect{x + w - 1, y, 1, h}}) {
        c.dst = side;
        m.draw(c);
    }
}

namespace {

// Expects the shape's points already in m.points, worked out for the size target_size gave.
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

// A sprite without an image counts as 0 x 0; draw_points then finds no image either and draws
// nothing.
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
    // Lines and circles share this list, so the last shape's points go first.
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
    // Logged before the font and target are checked, so the log can hold texts that are never
    // drawn.
    if (m.text_log != nullptr) m.text_log->push_back(text);
    if (m.drawing_on_sprite()) {
        Image* image = m.target_image();
        const Font* font = m.current_font();
        if (image == nullptr || font == nullptr) return;
        std::vector<Pixel> texels;
        int w = 0;
        int h = 0;
        if (!font->render(cp1252_to_utf8(text), colour, texels, w, h)) return;
        // The slot can be dereferenced unchecked, since target_image returned an image from that
        // same slot.
        soft_blend_text(*image, Texels{texels.data(), w, h}, x, y, m.sprite(m.draw_target)->key);
        m.mark_target_dirty();
        return;
    }
    const TextEntry* entry = m.cached_text(text, colour);
    if (entry == nullptr) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::text;
    // The command borrows the cache entry's pixels rather than owning them; cached_text finishes
    // pending drawing before it evicts an entry.
    c.src = {entry->texels.data(), entry->w, entry->h};
    c.version = entry->version;
    c.part = {0, 0, entry->w, entry->h};
    c.dst = {x, y, entry->w, entry->h};
    m.draw(c);
}

}  // namespace ombrast::platform

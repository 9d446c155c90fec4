#pragma once
// The inside of Screen, shared by the files that implement it: the sprite
// calls (sprites.cpp), the quads (quads.cpp), the 2D drawing calls
// (drawing_calls.cpp), the text caches (text.cpp) and the frame, its
// read-back and the display behind it (screen.cpp). Everything the screen
// shows is composed into one frame buffer by our own loops
// (drawing/compositor.hpp); the backend's Display only shows that buffer.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drawing/bands.hpp"
#include "platform/drawing/compositor.hpp"
#include "platform/drawing/draw_list.hpp"
#include "platform/drawing/font_rasteriser.hpp"
#include "platform/drawing/frame_damage.hpp"
#include "platform/drawing/large_buffer.hpp"
#include "platform/facade/backend.hpp"
#include "platform/facade/screen.hpp"
#include "platform/files/image.hpp"

namespace ombrast::platform {

// --- the state of a Screen -------------------------------------------------
struct SpriteSlot {
    bool present = false;
    Image image;            // the pixels as loaded or drawn, RGBA
    Color key = magenta;
    bool as_texture = false;
    Rect clip{-1, -1, -1, -1};  // all -1: the whole sprite
    std::vector<Pixel> texels;   // the image ready for the frame, made at the first draw after a change
    std::uint64_t version = 0;   // of texels
    // Small sprites made ready per draw alpha (make_weights, weights_of):
    // alpha 255, or every alpha for the smallest; emptied with texels, their
    // room kept.
    std::array<std::vector<std::uint16_t>, 256> weights{};
    bool dirty = true;      // pixels or key changed since texels were made
};

// A draw of a sprite's whole frame-ready pixels, before its place is set.
inline DrawCommand source_command(const SpriteSlot& s, DrawCommand::Kind kind) {
    DrawCommand c;
    c.kind = kind;
    c.src = {s.texels.data(), s.image.width, s.image.height};
    c.version = s.version;
    c.part = {0, 0, s.image.width, s.image.height};
    return c;
}

struct QuadSlot {
    bool present = false;
    int sprite = 0;
    int angle = 0;          // clockwise degrees, as set
    int width = 0, height = 0;  // drawn size
};

struct TextEntry {
    std::string key;
    std::vector<Pixel> texels;  // colour with the glyphs' coverage as alpha
    int w = 0, h = 0;
    std::uint64_t version = 0;
};

struct TextSize {
    int w = 0, h = 0;
};

struct FontSlot {
    std::unique_ptr<Font> font;
    int generation = 0;  // tells cached texts of a replaced font from the new one
};

struct Screen::Impl {
    // The backend: destroyed last, after every font of its rasteriser.
    std::unique_ptr<Display> display;
    std::unique_ptr<FontRasteriser> rasteriser;

    // The frame: screen_height rows of screen_width pixels, frame_pitch
    // pixels apart.
    LargeBuffer<Pixel> frame;
    Target frame_target() { return {frame.data(), screen_width, screen_height, 0, screen_height, frame_pitch}; }
    Pixel& frame_at(int x, int y) { return frame[static_cast<std::size_t>(y) * frame_pitch + static_cast<std::size_t>(x)]; }
    // When set, every draw on the screen is also appended here.
    DrawList* recording = nullptr;
    // Off for benchmarks that time the game without its drawing; they
    // compose every recorded frame, in order, into a frame of their own, which
    // the damage below then describes. Switched with set_compose.
    bool compose = true;
    FrameDamage damage;                // of the frame the draws are composed into
    CellRows changed{};                // the cells a flip changed, for the display
    TurnedCache turned;                // turned draws composed at once
    // The frame missed the draws made while composing was off, so what it
    // holds is no longer known when composing comes back.
    void set_compose(bool on) {
        if (on && !compose) damage.forget();
        compose = on;
    }
    std::uint64_t versions = 0;        // source pixel versions handed out
    // With more than one drawing thread, draws on the frame wait here and are
    // composed by bands once something reads the frame (finish_drawing); the
    // pixels they come from stay untouched until then.
    DrawList pending;
    std::unique_ptr<BandPool> bands;
    // On a display that shows the frame, every draw waits in pending until the
    // flip: a frame whose draws repeat the last composed frame's (an idle
    // menu, a pause, a still table) is neither composed nor presented again.
    bool skips_still_frames = false;
    DrawList shown;                    // the draws that made the frame in the buffer
    bool frame_whole = true;           // nothing of this frame was composed before its flip
    // Draws go into the frame as they are made: composing on, on one thread.
    bool composes_at_once() const {
        return compose && !skips_still_frames && (bands == nullptr || bands->threads() == 1);
    }

    // images
    std::array<SpriteSlot, max_sprites> sprites{};
    std::array<QuadSlot, max_quads> quads{};
    Color default_key = magenta;
    std::vector<std::string> refused_images;  // paths already named on stderr, each named once

    // drawing
    int draw_target = target_screen;
    int mode = 0;
    int font = -1;
    std::array<FontSlot, max_fonts> fonts{};
    int font_generations = 0;
    std::vector<Point> points;         // reused by lines and circles

    // rendered texts, most recently used first; sizes of measured texts
    std::list<TextEntry> text_lru;
    std::unordered_map<std::string, std::list<TextEntry>::iterator> text_index;
    std::unordered_map<std::string, TextSize> text_sizes;
    std::string text_key;              // reused, so a cache hit allocates nothing
    std::uint64_t texts_rendered = 0;  // by the rasteriser into the cache, ever

    ~Impl();

    // sprites (sprites.cpp)
    SpriteSlot* sprite(int id);
    const SpriteSlot* sprite(int id) const;
    void release_sprite(SpriteSlot& s);
    // What the pixels of all sprites may take together: the game's own take
    // about 6 MiB; dropped-in pictures of 4096x4096 (64 MiB each) stop here.
    static constexpr std::uint64_t max_image_bytes = std::uint64_t{512} << 20;
    // Bytes still free for a sprite's pixels.
    std::uint64_t image_bytes_left() const;
    void name_refused_image(const std::string& path, const std::string& why);
    // The frame-ready pixels of a sprite, made again after a change; nullptr
    // when it has none. Inline for the sparks' sake: tens of thousands a frame.
    SpriteSlot* drawable(int id) {
        if (id >= 0 && id < max_sprites) {
            SpriteSlot& s = sprites[static_cast<std::size_t>(id)];
            if (s.present && !s.dirty && !s.image.empty()) return &s;
        }
        return drawable_after_change(id);
    }
    SpriteSlot* drawable_after_change(int id);
    // Makes a loaded sprite's frame-ready pixels and weights at once, so that
    // its first draw in play allocates nothing (making them again after a
    // change reuses the room).
    void make_ready(int id);
    // The sprite made ready for blending whole at its size with this alpha;
    // nullptr for sprites too large to keep such copies of.
    const std::uint16_t* weights_of(SpriteSlot& s, int alpha) {
        if (alpha > 0 && alpha <= 255) {
            const std::vector<std::uint16_t>& w = s.weights[static_cast<std::size_t>(alpha)];
            if (!w.empty()) return w.data();
        }
        return weights_made(s, alpha);
    }
    const std::uint16_t* weights_made(SpriteSlot& s, int alpha);

    // drawing on the frame: composed now, and kept when recording
    void draw(const DrawCommand& command);
    void draw_points(Pixel colour);  // the points of the line or circle just made
    // Composes every pending draw: before the frame is read or shown, and
    // before any pixels a pending draw comes from change or go.
    void finish_drawing();
    void compose_pending();
    // Shows the frame: composed and presented, or, when its draws repeat the
    // last composed frame's over a frame they cover, only paced.
    void show_frame();
    void use_draw_threads(int threads);
    // Allocates and touches what the first frames of a game would (the kept
    // turns, the text caches' tables), so no playing frame waits for memory.
    void prepare_for_play();
    Image* target_image();  // the sprite being drawn on, or nullptr for the screen
    bool drawing_on_sprite() const { return draw_target != target_screen; }
    void mark_target_dirty();

    // text (text.cpp)
    std::vector<std::string>* text_log = nullptr;  // tests: every text drawn is appended here
    const Font* current_font() const;
    const TextEntry* cached_text(const std::string& cp1252, Color colour);
    const TextSize* measured_text(const std::string& cp1252);
    void clear_text_cache();
    void reserve_text_caches();  // the tables' room for every text they keep
    void forget_font(int id);
    void release_fonts();
};

}  // namespace ombrast::platform

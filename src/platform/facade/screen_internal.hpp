#pragma once
// The inside of Screen, shared by the files that implement it: the SDL
// backends (screen_sdl.cpp), the sprite, quad and drawing calls (screen.cpp),
// the fonts and text cache (fonts.cpp), the sprites' frame-ready pixels
// (texels.cpp) and the software drawing onto sprite pixels (soft_draw.cpp).
// Everything the screen shows is composed into one frame buffer by our own
// loops (compositor.hpp); SDL only shows that buffer in the window.

#include <SDL.h>
#include <SDL_ttf.h>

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
#include "platform/drawing/frame_damage.hpp"
#include "platform/files/image.hpp"
#include "platform/base/input.hpp"
#include "platform/drawing/large_buffer.hpp"
#include "platform/drawing/layout_internal.hpp"
#include "platform/sdl/scancodes_internal.hpp"
#include "platform/facade/screen.hpp"
#include "platform/facade/window_fit.hpp"

namespace ombrast::platform {

// --- SDL and SDL_ttf, shared by every open Screen of the process ----------
// The first Screen initialises them, the last one to close quits them.
bool sdl_session_acquire(bool headless, std::string& error);
void sdl_session_release();

// --- the window on the desktop (window_switch.cpp) -------------------------
// The window manager draws the window's frame a moment after it is shown;
// until then its size is unknown, and the window is fitted again once it is.
constexpr std::uint32_t frame_wait_ms = 2000;
// Where a new window goes on the first display, before its frame is known.
Box first_windowed_area();

// The renderer that shows the frame in the window (renderer_choice.cpp).
SDL_Renderer* create_presenting_renderer(SDL_Window* window);

// --- the frame buffer ------------------------------------------------------
// Pixels from one row of the frame to the next. A row of exactly 4 KB would
// put every pixel at the same low twelve address bits as the one below it,
// and the processor, matching loads against pending stores by those bits,
// would hold each row's loads of a blend until the row above is stored
// (sparks drawn over one another ran at half speed), and every row of a
// sprite would fall into the same few cache sets. Sixteen pixels more (one
// cache line) shift each row a line against the one above.
constexpr int frame_pitch = screen_width + 16;

// --- colours ---------------------------------------------------------------
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};
inline Rgb unpack(Color c) {
    return {static_cast<std::uint8_t>(c & 0xff), static_cast<std::uint8_t>((c >> 8) & 0xff),
            static_cast<std::uint8_t>((c >> 16) & 0xff)};
}
inline Color pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

// --- geometry shared by the screen and the sprite targets ------------------
// Pixels of a line from (x, y) towards (x + dx, y + dy); the end point itself is
// not drawn, so a line with dx 20 covers 20 pixels. Only pixels inside a
// target of width x height are kept.
void line_points(int x, int y, int dx, int dy, int width, int height, std::vector<Point>& out);
// The 1-pixel outline of a circle (midpoint algorithm); radius 0 is one pixel.
void circle_points(int cx, int cy, int radius, int width, int height, std::vector<Point>& out);

// --- software drawing onto a sprite's pixels -------------------------------
void soft_fill_rect(Image& image, int x, int y, int w, int h, Color colour);
void soft_outline_rect(Image& image, int x, int y, int w, int h, Color colour);
void soft_points(Image& image, const std::vector<Point>& points, Color colour);
// Blends rendered text (RGBA32, coverage in alpha) onto the image. Where the
// pixel underneath is transparent or equals key, the text colour is written
// with its coverage as alpha, so the edges stay smooth over a keyed background.
void soft_blend_text(Image& image, const SDL_Surface& text_rgba32, int x, int y, Color key);

// Frame-ready pixels of a sprite (0xAARRGGBB): a pixel whose colour equals the
// key becomes alpha 0, its colour kept for opaque copies; others stay as they are.
void keyed_texels(const Image& image, Color key, std::vector<Pixel>& out);

// --- fonts ------------------------------------------------------------------
// The font file for a face: fontconfig's match when its family is the face or
// its metric-compatible Liberation face, else the Liberation file for the
// faces we know. Empty when there is none.
std::string find_font_file(const std::string& face);

// --- the state of a Screen -------------------------------------------------
struct SpriteSlot {
    bool present = false;
    Image image;            // the pixels as loaded or drawn, RGBA
    Color key = magenta;
    bool as_texture = false;
    SDL_Rect clip{-1, -1, -1, -1};
    std::vector<Pixel> texels;   // the image ready for the frame, made at the first draw after a change
    std::uint64_t version = 0;   // of texels
    // Small sprites made ready per draw alpha (make_weights, weights_of):
    // alpha 255, or every alpha for the smallest; emptied with texels, their
    // room kept.
    std::array<std::vector<std::uint16_t>, 256> weights{};
    bool dirty = true;      // pixels or key changed since texels were made
};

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
    TTF_Font* font = nullptr;
    int generation = 0;  // tells cached texts of a replaced font from the new one
};

struct Screen::Impl {
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // the window's, showing the frame
    SDL_Texture* shown = nullptr;      // streaming texture the frame is copied into
    bool session = false;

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
    // Draws go into the frame as they are made: composing on, on one thread.
    bool composes_at_once() const { return compose && (bands == nullptr || bands->threads() == 1); }

    // pacing
    std::uint64_t period_ticks = 0;    // performance-counter ticks per frame
    std::uint64_t next_deadline = 0;   // 0: not yet scheduled
    bool vsync = false;

    // window state
    bool close = false;
    bool fullscreen = false;
    bool confine_wanted = false;
    bool grabbed = false;
    bool covering = false;             // full screen as a borderless window: no window manager
    std::uint32_t refit_until = 0;     // SDL ticks: the window's frame may still become known
    PointerHold pointer_hold;          // the figure stays put when the window changes
    int figure_x = 0, figure_y = 0;    // logical position last handed to the game
    bool figure_shown = false;         // the game has been handed a position

    // devices
    int window_mouse_x = 0, window_mouse_y = 0;  // window coordinates
    std::uint8_t buttons_held = 0;
    std::uint8_t buttons_tapped = 0;   // went down since the last poll
    std::uint8_t buttons_ignored = 0;  // the focusing click, ignored until released
    std::uint32_t focus_gained_at = 0; // SDL ticks
    std::bitset<key_count> keys_held;
    std::bitset<key_count> keys_tapped;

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

    ~Impl();

    // backends (screen_sdl.cpp)
    bool open_headless(std::string& error);
    bool open_window(bool windowed, std::string& error);
    void pace();
    void present();
    void handle_event(const SDL_Event& event);
    InputFrame device_frame();
    void update_grab();
    bool focused() const;
    bool minimised() const;
    void choose_vsync();
    void locate_pointer();
    // window changes (window_switch.cpp)
    void switch_fullscreen();
    void fit_windowed();
    void refit_to_frame();
    void keep_figure();
    void draw_arena_edge(const Box& shown, int out_w, int out_h);

    // sprites (screen.cpp, texels.cpp)
    SpriteSlot* sprite(int id);
    const SpriteSlot* sprite(int id) const;
    void release_sprite(SpriteSlot& s);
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
    void use_draw_threads(int threads);
    Image* target_image();  // the sprite being drawn on, or nullptr for the screen
    bool drawing_on_sprite() const { return draw_target != target_screen; }
    void mark_target_dirty();

    // text (fonts.cpp)
    TTF_Font* current_font() const;
    const TextEntry* cached_text(const std::string& cp1252, Color colour);
    const TextSize* measured_text(const std::string& cp1252);
    void clear_text_cache();
    void forget_font(int id);
    void release_fonts();
};

}  // namespace ombrast::platform

#pragma once
// The display: a 1024x768 picture with sprites, quads, 2D drawing and text.
// Every backend shares every drawing call: the frame is composed by our own
// code, and the backend's Display (backend.hpp) only shows it: a window (full
// screen or windowed, paced to the frame rate), a browser's canvas, or
// nothing at all for a headless run, which is never paced. What the window
// shows, what a screenshot saves and what the headless target holds are the
// same pixels. A screen for the build's own backend is opened with
// open_screen (platform/backend_choice.hpp).
//
// Colours are packed red + green*256 + blue*65536. Sprite and quad ids are
// small integers chosen by the game (0..max_sprites-1). Drawing an absent
// sprite or quad draws nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/input.hpp"
#include "platform/drawing/frame.hpp"
#include "platform/files/image.hpp"

namespace ombrast::platform {

struct Backend;

constexpr int max_sprites = 64;
constexpr int max_quads = 64;
constexpr int max_fonts = 8;

// draw_mode flags
constexpr int mode_transparent_text = 1;  // text without background box
constexpr int mode_xor = 2;               // accepted, drawn as normal
constexpr int mode_outline = 4;           // boxes as outlines

constexpr int target_screen = -1;         // draw_begin target for the screen

// One quad drawn at whole pixels with an alpha, as quad_draw_alpha takes it.
struct QuadDraw {
    int quad;
    int x, y;   // top-left of the unturned image
    int alpha;  // 0..255
};

struct DisplayOptions {
    bool headless = false;  // offscreen target, no window, no pacing
    bool windowed = false;  // a resizable 1024x768 window instead of desktop full screen
};

class Screen {
public:
    // A screen on the backend's display, drawing text with its fonts.
    static std::unique_ptr<Screen> open(Backend backend);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // --- display ---------------------------------------------------------
    void set_title(const std::string& title);
    // The window's icon from a PNG file; a missing or unreadable file leaves none.
    void set_icon(const std::string& png_path);
    void set_frame_rate(int fps);
    void clear(Color colour);
    // Shows the frame and, in a window, waits for the next frame tick.
    void flip();
    // False while the window has no focus or is minimised (always true headless).
    bool active() const;
    // Pumps window events and returns the devices' state for this frame.
    InputFrame poll_devices();
    // True once the window was closed.
    bool close_requested() const;
    // While a game is played the pointer is kept inside the window.
    void confine_pointer(bool confine);
    std::string keyboard_layout() const;  // the system's, as the display reports it; empty: unknown
    void set_pointer_feel(int speed, int dead_zone);
    void start_controllers(const std::string& mappings_path);
    void rumble(float strength, int milliseconds);
    void toggle_fullscreen();

    // --- sprites ---------------------------------------------------------
    // Loads a PNG; as_texture makes it usable by quads. False (sprite absent) on failure.
    bool sprite_load(int id, const std::string& path, bool as_texture);
    void sprite_create(int id, int width, int height, bool as_texture);
    // id -1 sets the default key for sprites loaded or created later.
    void sprite_set_colorkey(int id, Color key);
    bool sprite_exists(int id) const;
    int sprite_width(int id) const;
    int sprite_height(int id) const;
    void sprite_draw(int id, int x, int y);              // opaque
    void sprite_draw_transparent(int id, int x, int y);  // colour-key pixels skipped
    // Source rectangle for later draws; all -1 means the whole sprite.
    void sprite_clip(int id, int x, int y, int w, int h);
    // Copies an area of the frame drawn so far into a plain sprite, ready to
    // be drawn; a sprite of that size already there keeps its memory, so a
    // grab repeated (the pause's picture) allocates nothing.
    void sprite_grab(int id, int x, int y, int w, int h);
    // Makes the sprite's frame-ready pixels now rather than at its first
    // draw, so that the draw neither allocates nor converts the image.
    void sprite_make_ready(int id);
    bool sprite_save(int id, const std::string& path);
    const Image* sprite_image(int id) const;

    // --- quads -----------------------------------------------------------
    void quad_create(int quad, int sprite);
    // Clockwise degrees about the centre; relative adds to the quad's angle.
    void quad_rotate(int quad, int degrees, bool relative);
    int quad_angle(int quad) const;
    void quad_zoom(int quad, int width, int height);
    // Top-left of the unturned image at (x, y); alpha 0..255; key pixels skipped.
    void quad_draw_alpha(int quad, int x, int y, int alpha);
    void quad_draw(int quad, int x, int y) { quad_draw_alpha(quad, x, y, 255); }
    // Each draw as quad_draw_alpha would make it, in order: one call for a
    // batch of the many small draws of a step (the sparks).
    void quads_draw_alpha(std::span<const QuadDraw> draws);
    void quad_begin();
    void quad_end();
    void free_quads();

    // --- 2D drawing ------------------------------------------------------
    void draw_begin(int target);  // target_screen or a sprite id
    void draw_end();
    void draw_mode(int mode);
    void draw_box(int x, int y, int w, int h, Color colour);  // filled, or outline in mode_outline
    void draw_line(int x, int y, int dx, int dy, Color colour);
    void draw_circle(int x, int y, int radius, Color colour);  // outline, 1 pixel
    // Windows-1252 text with its top-left corner at (x, y).
    void draw_text(int x, int y, const std::string& text, Color colour);
    // Finds the face through fontconfig; falls back to Liberation Sans/Mono.
    bool font_load(int id, const std::string& face, int size);
    void draw_font(int id);
    int text_width(const std::string& text);
    int text_height(const std::string& text);
    // Renders and measures the text in the current font and colour as a draw
    // would, but draws nothing: the first frame that shows it then finds it
    // ready. True when it had to be rendered now (it was not kept yet).
    bool prepare_text(const std::string& text, Color colour);

    // --- read-back -------------------------------------------------------
    // The frame drawn so far (1024x768).
    Image read_screen();
    Color pixel(int x, int y);

    struct Impl;
    // The inside, for the platform's own tests and benchmarks (screen_internal.hpp).
    Impl& internals() { return *impl_; }

private:
    explicit Screen(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ombrast::platform

// The frame on the page's canvas and the page's devices.
//
// The canvas element fills the page and shows its 1024x768 pixels scaled to
// fit with bars (CSS object-fit: contain), so the pointer maps into the
// picture through the same letterbox as a window on the desktop.

#include "platform/web/canvas_display.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/drawing/frame.hpp"
#include "platform/facade/window_fit.hpp"
#include "platform/web/key_codes.hpp"

namespace ombrast::platform::web {
namespace {

constexpr int f11_set1 = 87;
constexpr const char* canvas = "#canvas";

// The page's side (web/page.js), reached through Module.ombrastPage.
EM_JS(int, page_playing, (), { return Module.ombrastPage && Module.ombrastPage.playing ? 1 : 0; });
EM_JS(int, page_has_focus, (), { return document.hasFocus() && !document.hidden ? 1 : 0; });
EM_JS(void, page_present, (const std::uint8_t* rgba, int width, int height), {
    Module.ombrastPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, page_toggle_fullscreen, (), { Module.ombrastPage.toggleFullscreen(); });
EM_JS(void, page_frame_done, (), { Module.ombrastPage.frameDone(); });
EM_JS(void, page_ended, (), { Module.ombrastPage.ended(); });
// Frames run unpaced and unshown before this one (the page's ?fast=N, for
// timing a late part of a recorded game); 0: none.
EM_JS(int, page_fast_until, (), { return Module.ombrastPage.fastUntil | 0; });
// A turn for the browser between frames run back to back, so that the page
// stays responsive.
EM_ASYNC_JS(void, page_yield, (), { await new Promise(resolve => setTimeout(resolve, 0)); });
// Gives the browser its turn until the display's next animation frame.
EM_ASYNC_JS(void, page_next_animation_frame, (), { await new Promise(resolve => requestAnimationFrame(resolve)); });

std::uint8_t button_bit(unsigned short button) {
    switch (button) {
        case 0: return button_left;
        case 1: return button_middle;
        case 2: return button_right;
        default: return 0;
    }
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* display) {
    return static_cast<CanvasDisplay*>(display)->key(type, *event);
}
EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* event, void* display) {
    return static_cast<CanvasDisplay*>(display)->mouse(type, *event);
}
EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void* display) {
    static_cast<CanvasDisplay*>(display)->focus(type == EMSCRIPTEN_EVENT_FOCUS);
    return false;
}
EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* event, void* display) {
    static_cast<CanvasDisplay*>(display)->visibility(!event->hidden);
    return false;
}

}  // namespace

CanvasDisplay::CanvasDisplay() : rgba_(static_cast<std::size_t>(screen_width) * screen_height * 4, 0) {
    focused_ = page_has_focus() != 0;
    fast_until_ = page_fast_until();
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_keydown_callback(document, this, true, on_key);
    emscripten_set_keyup_callback(document, this, true, on_key);
    emscripten_set_mousemove_callback(document, this, true, on_mouse);
    emscripten_set_mousedown_callback(document, this, true, on_mouse);
    emscripten_set_mouseup_callback(document, this, true, on_mouse);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_focus);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, on_focus);
    emscripten_set_visibilitychange_callback(this, true, on_visibility);
}

// The display goes when the game ends: the page says so.
CanvasDisplay::~CanvasDisplay() {
    emscripten_html5_remove_all_event_listeners();
    page_ended();
}

void CanvasDisplay::set_title(const std::string& title) { emscripten_set_window_title(title.c_str()); }

bool CanvasDisplay::playing() { return page_playing() != 0; }

void CanvasDisplay::toggle_fullscreen() { page_toggle_fullscreen(); }

// Our pixels are 0xAARRGGBB words; the canvas takes bytes R, G, B, A.
void CanvasDisplay::show(const Pixel* frame, int pitch) {
    if (shown_ < fast_until_) {
        // Fast forward: once the click has started play, every frame runs at
        // once, none shown, with a turn for the browser every few of them.
        if (playing()) ++shown_;
        if (shown_ % 8 == 0 || !playing()) page_next_animation_frame();
        else if (shown_ % 4 == 0) page_yield();
        return;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(rgba_.data());
    for (int y = 0; y < screen_height; ++y) {
        const Pixel* row = frame + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint32_t* dest = out + static_cast<std::ptrdiff_t>(y) * screen_width;
        for (int x = 0; x < screen_width; ++x) {
            const Pixel p = row[x];
            dest[x] = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
        }
    }
    page_present(rgba_.data(), screen_width, screen_height);
    page_frame_done();
    if (clock_.shown(emscripten_get_now())) return;  // catching up
    do {
        page_next_animation_frame();
    } while (!clock_.tick(emscripten_get_now()));
}

bool CanvasDisplay::key(int type, const EmscriptenKeyboardEvent& event) {
    if (!playing() || event.ctrlKey || event.metaKey) return false;  // the browser's own shortcuts
    const int code = set1_code(event.code);
    if (code <= 0) return false;
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        keys_held_.reset(static_cast<std::size_t>(code));
        return true;
    }
    if (code == f11_set1) {  // the display's key, never the game's
        if (!event.repeat) toggle_fullscreen();
        return true;
    }
    keys_held_.set(static_cast<std::size_t>(code));
    keys_tapped_.set(static_cast<std::size_t>(code));
    return true;
}

bool CanvasDisplay::mouse(int type, const EmscriptenMouseEvent& event) {
    pointer_x_ = static_cast<int>(event.clientX);
    pointer_y_ = static_cast<int>(event.clientY);
    const std::uint8_t bit = button_bit(event.button);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (!playing()) return false;  // the click that starts play is the page's
        buttons_held_ |= bit;
        buttons_tapped_ |= bit;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        buttons_held_ &= static_cast<std::uint8_t>(~bit);
        buttons_ignored_ &= static_cast<std::uint8_t>(~bit);
    }
    return false;
}

void CanvasDisplay::focus(bool gained) {
    focused_ = gained;
    if (gained) {
        buttons_ignored_ |= buttons_held_;  // the click that brought the page forward
    } else {
        forget_devices();
    }
}

void CanvasDisplay::visibility(bool visible) {
    visible_ = visible;
    if (!visible) forget_devices();
}

// What is held when the page loses the player stays held in no one's hands.
void CanvasDisplay::forget_devices() {
    buttons_held_ = buttons_tapped_ = buttons_ignored_ = 0;
    keys_held_.reset();
    keys_tapped_.reset();
}

// A button or key that went down and up again between two polls still shows
// as down for one frame, so a quick tap is never lost.
InputFrame CanvasDisplay::poll() {
    double css_w = screen_width;
    double css_h = screen_height;
    emscripten_get_element_css_size(canvas, &css_w, &css_h);
    InputFrame frame;
    const Box shown = letterbox(static_cast<int>(css_w), static_cast<int>(css_h));
    window_to_logical(shown, pointer_x_, pointer_y_, frame.mouse_x, frame.mouse_y);
    frame.buttons = static_cast<std::uint8_t>((buttons_held_ | buttons_tapped_) & ~buttons_ignored_);
    frame.keys = keys_held_ | keys_tapped_;
    buttons_tapped_ = 0;
    keys_tapped_.reset();
    return frame;
}

}  // namespace ombrast::platform::web

#pragma once
// The frame shown on the page's canvas, and the devices read from the page:
// the pointer through the letterbox, the buttons, the keys by their place
// (KeyboardEvent.code), focus and the page's visibility. show() yields to the
// browser until the display's next animation frame that is due.

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/facade/backend.hpp"
#include "platform/web/frame_clock.hpp"

struct EmscriptenKeyboardEvent;
struct EmscriptenMouseEvent;
struct EmscriptenFocusEvent;
struct EmscriptenVisibilityChangeEvent;

namespace ombrast::platform::web {

class CanvasDisplay : public Display {
public:
    CanvasDisplay();
    ~CanvasDisplay() override;
    CanvasDisplay(const CanvasDisplay&) = delete;
    CanvasDisplay& operator=(const CanvasDisplay&) = delete;

    void set_title(const std::string& title) override;
    void set_icon(const std::string&) override {}  // the page's own icon
    void set_frame_rate(int) override {}           // always 60: the frame clock
    void show(const Pixel* frame, int pitch) override;
    bool active() const override { return focused_ && visible_ && playing(); }
    InputFrame poll() override;
    bool close_requested() const override { return false; }
    void confine_pointer(bool) override {}
    void toggle_fullscreen() override;

    // event handlers, called by the browser between frames
    bool key(int type, const EmscriptenKeyboardEvent& event);
    bool mouse(int type, const EmscriptenMouseEvent& event);
    void focus(bool gained);
    void visibility(bool visible);

private:
    // The click-to-play screen is gone: the game has the player's attention.
    static bool playing();
    void forget_devices();

    FrameClock clock_;
    int fast_until_ = 0;  // frames run unpaced and unshown first
    int shown_ = 0;       // frames run since play started, while fast forwarding
    std::vector<std::uint8_t> rgba_;  // the frame in the canvas's byte order

    bool focused_ = true;
    bool visible_ = true;
    int pointer_x_ = 0, pointer_y_ = 0;  // CSS pixels in the canvas element
    std::uint8_t buttons_held_ = 0;
    std::uint8_t buttons_tapped_ = 0;   // went down since the last poll
    std::uint8_t buttons_ignored_ = 0;  // the click that started play, ignored until released
    std::bitset<key_count> keys_held_;
    std::bitset<key_count> keys_tapped_;
};

}  // namespace ombrast::platform::web

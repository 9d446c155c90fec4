#pragma once
// What a backend provides below Screen and Sound: everything else, the
// frame, the sprites, the text caches and the mix, is our own portable code.
//
// A backend gives a Display (a window, a canvas, or nothing at all), a
// FontRasteriser (drawing/font_rasteriser.hpp) and, when there is one, a
// SoundCard. The one place that chooses the backend of a build is
// platform/backend_choice.cpp.

#include <memory>
#include <string>

#include "platform/base/input.hpp"
#include "platform/drawing/compositor.hpp"
#include "platform/drawing/draw_list.hpp"
#include "platform/drawing/font_rasteriser.hpp"
#include "platform/sound/mixer.hpp"

namespace ombrast::platform {

// Where the frame is shown and the devices are read.
class Display {
public:
    virtual ~Display() = default;
    virtual void set_title(const std::string& title) = 0;
    // The window's icon from a PNG file; a missing or unreadable file leaves none.
    virtual void set_icon(const std::string& png_path) = 0;
    // Frames per second the display paces to; 0: never paced.
    virtual void set_frame_rate(int fps) = 0;
    // Waits for the next frame tick and shows the composed frame:
    // screen_height rows of screen_width pixels, pitch pixels apart.
    virtual void show(const Pixel* frame, int pitch) = 0;
    // As show, for a frame known to hold the same pixels as the one shown
    // last: a display may wait for the tick and leave its picture as it is.
    virtual void show_unchanged(const Pixel* frame, int pitch) { show(frame, pitch); }
    // As show, for a frame whose pixels differ from the one shown last only
    // in the changed cells of cell_width x cell_height pixels (one word per
    // row of cells, bit c for column c): a display may present only those.
    virtual void show_changed(const Pixel* frame, int pitch, const CellRows& /*changed*/) { show(frame, pitch); }
    // False while the window has no focus or is minimised.
    virtual bool active() const = 0;
    // Takes the events that came and returns the devices' state for this frame.
    virtual InputFrame poll() = 0;
    virtual bool close_requested() const = 0;
    virtual void confine_pointer(bool confine) = 0;
    virtual void toggle_fullscreen() = 0;
    // The keyboard's layout as the system reports it ("qwertz", "qwerty",
    // "azerty"); empty when it cannot tell.
    virtual std::string keyboard_layout() const { return {}; }
    // How a game controller's stick moves the pointer: speed and dead zone
    // in percent (the options screen's values).
    virtual void set_pointer_feel(int /*speed*/, int /*dead_zone*/) {}
    // Starts reading game controllers, with a file of extra mappings (the
    // player's gamecontrollerdb.txt; missing: the backend's own alone).
    virtual void start_controllers(const std::string& /*mappings_path*/) {}
    // A short shake of the controllers that have it; strength 0..1.
    virtual void rumble(float /*strength*/, int /*milliseconds*/) {}
};

// A display that shows nothing and reads no device: every frame is composed
// and left in the frame buffer, never paced.
class NoDisplay : public Display {
public:
    void set_title(const std::string&) override {}
    void set_icon(const std::string&) override {}
    void set_frame_rate(int) override {}
    void show(const Pixel*, int) override {}
    bool active() const override { return true; }
    InputFrame poll() override { return {}; }
    bool close_requested() const override { return false; }
    void confine_pointer(bool) override {}
    void toggle_fullscreen() override {}
};

// Plays the mix: one block of 1/60 s after each frame.
class SoundCard {
public:
    virtual ~SoundCard() = default;
    virtual void play(const Mixer::Block& block) = 0;
};

struct Backend {
    std::unique_ptr<Display> display;
    std::unique_ptr<FontRasteriser> fonts;
};

}  // namespace ombrast::platform

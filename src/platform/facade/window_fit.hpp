#pragma once
// Where the frame sits in a window, where the window goes and where the
// pointer stands when the window changes: plain arithmetic shared by every
// backend that shows the frame, so it can be tried over any desktop.

namespace ombrast::platform {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle centred in an output of out_w x out_h pixels;
// the rest are black bars.
Box letterbox(int out_w, int out_h);

// A window position in logical pixels of the frame, clamped to 0..1023 x
// 0..767 (a click in a black bar lands on the nearest edge).
void window_to_logical(const Box& shown, int wx, int wy, int& x, int& y);

// Space the window manager's frame takes around the picture, in pixels.
struct Margins {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The windowed picture: 1024x768 where it fits into the desktop's usable area
// together with its frame, otherwise the largest 4:3 size that does (always
// a multiple of 4x3, never below it); centred in the usable area.
Box windowed_area(const Box& usable, const Margins& frame);

// The window pixel that shows logical pixel (x, y) of a frame shown at
// `shown`: the first one that maps back onto (x, y) when the frame is shown
// at least at full size, the nearest one when it is shown smaller.
void logical_to_window(const Box& shown, int x, int y, int& wx, int& wy);

// The figure follows the pointer, but when the window is switched, resized or
// moved under a pointer that has not moved, the figure stays where it was:
// the pointer is sent there, and the figure follows the pointer again as
// soon as the player moves it.
class PointerHold {
public:
    // The picture is now shown at `shown`; the figure stands at logical (x, y).
    // Gives the window pixel the pointer is to be put on.
    void hold(const Box& shown, int x, int y, int& wx, int& wy);
    // The pointer reached window pixel (wx, wy). Only the arrival of the pointer
    // that was sent keeps the hold; any other move ends it.
    void moved(int wx, int wy);
    bool holding() const { return holding_; }
    int x() const { return x_; }
    int y() const { return y_; }

private:
    bool holding_ = false;
    int x_ = 0, y_ = 0;            // logical position of the figure while held
    int sent_x_ = 0, sent_y_ = 0;  // window pixel the pointer was sent to
};

}  // namespace ombrast::platform

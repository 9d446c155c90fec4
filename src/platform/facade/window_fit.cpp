#include "platform/facade/window_fit.hpp"

#include <algorithm>

#include "platform/drawing/frame.hpp"

namespace ombrast::platform {
namespace {

constexpr int units_across = screen_width / 4;  // 1024x768 is 256 units of 4x3

}  // namespace

Box letterbox(int out_w, int out_h) {
    if (out_w <= 0 || out_h <= 0) return {0, 0, screen_width, screen_height};
    const long long wide = static_cast<long long>(out_w) * screen_height;
    const long long tall = static_cast<long long>(out_h) * screen_width;
    if (wide > tall) {  // bars left and right
        const int w = static_cast<int>((static_cast<long long>(out_h) * screen_width + screen_height / 2) / screen_height);
        return {(out_w - w) / 2, 0, w, out_h};
    }
    const int h = static_cast<int>((static_cast<long long>(out_w) * screen_height + screen_width / 2) / screen_width);
    return {0, (out_h - h) / 2, out_w, h};
}

void window_to_logical(const Box& shown, int wx, int wy, int& x, int& y) {
    x = wx;
    y = wy;
    if (shown.w > 0 && shown.h > 0) {
        // Floor division, so a pixel left of the frame never rounds onto column 0's right.
        const long long fx = (static_cast<long long>(wx) - shown.x) * screen_width;
        const long long fy = (static_cast<long long>(wy) - shown.y) * screen_height;
        x = static_cast<int>(fx >= 0 ? fx / shown.w : -((-fx + shown.w - 1) / shown.w));
        y = static_cast<int>(fy >= 0 ? fy / shown.h : -((-fy + shown.h - 1) / shown.h));
    }
    x = std::clamp(x, 0, screen_width - 1);
    y = std::clamp(y, 0, screen_height - 1);
}

Box windowed_area(const Box& usable, const Margins& frame) {
    const int room_w = usable.w - frame.left - frame.right;
    const int room_h = usable.h - frame.top - frame.bottom;
    const int units = std::clamp(std::min(room_w / 4, room_h / 3), 1, units_across);
    const int w = units * 4;
    const int h = units * 3;
    // Centred with its frame; a desktop too small for even 4x3 keeps the top-left corner visible.
    const int x = usable.x + frame.left + std::max(0, (room_w - w) / 2);
    const int y = usable.y + frame.top + std::max(0, (room_h - h) / 2);
    return {x, y, w, h};
}

void logical_to_window(const Box& shown, int x, int y, int& wx, int& wy) {
    wx = shown.x + x;
    wy = shown.y + y;
    if (shown.w <= 0 || shown.h <= 0) return;
    // Ceiling of x * w / 1024: the left edge of the window pixels that show x.
    wx = shown.x + static_cast<int>((static_cast<long long>(x) * shown.w + screen_width - 1) / screen_width);
    wy = shown.y + static_cast<int>((static_cast<long long>(y) * shown.h + screen_height - 1) / screen_height);
    wx = std::min(wx, shown.x + shown.w - 1);
    wy = std::min(wy, shown.y + shown.h - 1);
}

void PointerHold::hold(const Box& shown, int x, int y, int& wx, int& wy) {
    if (!holding_) {
        x_ = x;
        y_ = y;
    }
    holding_ = true;
    logical_to_window(shown, x_, y_, wx, wy);
    sent_x_ = wx;
    sent_y_ = wy;
}

void PointerHold::moved(int wx, int wy) {
    if (wx != sent_x_ || wy != sent_y_) holding_ = false;
}

}  // namespace ombrast::platform

#pragma once
// Input as plain data. The devices (or an input script) produce one InputFrame
// per frame; the game sees it through Input, whose examine calls take a
// snapshot, exactly like polling the keyboard and mouse once per frame.

#include <bitset>
#include <cstdint>

namespace ombrast::platform {

namespace scan {  // PC set-1 scan codes the game names
constexpr int esc = 1;
constexpr int backspace = 14;
constexpr int p = 25;
constexpr int enter = 28;
constexpr int left_shift = 42;
constexpr int right_shift = 54;
constexpr int space = 57;
constexpr int f12 = 88;
// Extended keys are 0x80 + their set-1 code.
constexpr int up = 0x80 + 72;
constexpr int left = 0x80 + 75;
constexpr int right = 0x80 + 77;
constexpr int down = 0x80 + 80;
}  // namespace scan

constexpr int key_count = 256;  // scan codes 1..255; 0 is unused

enum MouseButtonBit : std::uint8_t { button_left = 1, button_right = 2, button_middle = 4 };

// The state of the devices in one frame.
struct InputFrame {
    int mouse_x = 0;            // logical pixels, 0..1023
    int mouse_y = 0;            // logical pixels, 0..767
    std::uint8_t buttons = 0;   // MouseButtonBit flags held down
    std::bitset<key_count> keys;  // keys held down, by scan code

    bool operator==(const InputFrame&) const = default;
};

class Input {
public:
    // Hands over this frame's device state; it becomes visible at the next examine.
    void feed(const InputFrame& frame) { pending_ = frame; }

    void examine_keyboard() {
        previous_keys_ = seen_.keys;
        seen_.keys = pending_.keys;
    }
    void examine_mouse() {
        previous_buttons_ = seen_.buttons;
        seen_.mouse_x = pending_.mouse_x;
        seen_.mouse_y = pending_.mouse_y;
        seen_.buttons = pending_.buttons;
    }

    bool key_down(int code) const { return valid(code) && seen_.keys[code]; }
    // True between the examine that saw the key go up and the next examine.
    bool key_released(int code) const { return valid(code) && previous_keys_[code] && !seen_.keys[code]; }

    int mouse_x() const { return seen_.mouse_x; }
    int mouse_y() const { return seen_.mouse_y; }
    // 1 left, 2 right, 3 middle.
    bool mouse_button(int n) const {
        if (n < 1 || n > 3) return false;
        return (seen_.buttons & (1u << (n - 1))) != 0;
    }

    // True between the examine that saw the button go down and the next examine.
    bool mouse_went_down(int n) const {
        if (n < 1 || n > 3) return false;
        const auto bit = static_cast<std::uint8_t>(1u << (n - 1));
        return (seen_.buttons & bit) != 0 && (previous_buttons_ & bit) == 0;
    }

    const InputFrame& seen() const { return seen_; }

private:
    static bool valid(int code) { return code > 0 && code < key_count; }

    InputFrame pending_;
    InputFrame seen_;
    std::bitset<key_count> previous_keys_;
    std::uint8_t previous_buttons_ = 0;
};

}  // namespace ombrast::platform

/*
 * Turns a browser key name into its scan code by walking one constant table from the top and
 * comparing whole names, case included. Nothing here holds state between calls. CanvasDisplay::key
 * leaves a key with the result 0 to the browser and uses any other result as an index into its key
 * bitsets, so every code in the table must stay below key_count.
 */
#include "platform/web/key_codes.hpp"

#include <array>

namespace ombrast::platform::web {
namespace {

struct Pair {
    std::string_view code;
    int set1;
};

// Base codes are below 0x80, so adding this only sets the top bit and cannot meet a plain key's
// code: Numpad8 is 72, ArrowUp is 128 + 72 = 200.
constexpr int extended = 0x80;

// Each element spells out Pair because the array's type and length are deduced from them. Two
// names may share a code, as NumpadDecimal and NumpadComma share 83, and then count as one key; a
// name listed twice would only ever give its first code.
constexpr std::array pairs{
    // letters, by position
    Pair{"KeyQ", 16}, Pair{"KeyW", 17}, Pair{"KeyE", 18}, Pair{"KeyR", 19}, Pair{"KeyT", 20},
    Pair{"KeyY", 21}, Pair{"KeyU", 22}, Pair{"KeyI", 23}, Pair{"KeyO", 24}, Pair{"KeyP", 25},
    Pair{"KeyA", 30}, Pair{"KeyS", 31}, Pair{"KeyD", 32}, Pair{"KeyF", 33}, Pair{"KeyG", 34},
    Pair{"KeyH", 35}, Pair{"KeyJ", 36}, Pair{"KeyK", 37}, Pair{"KeyL", 38}, Pair{"KeyZ", 44},
    Pair{"KeyX", 45}, Pair{"KeyC", 46}, Pair{"KeyV", 47}, Pair{"KeyB", 48}, Pair{"KeyN", 49},
    Pair{"KeyM", 50},
    // digit row
    Pair{"Digit1", 2}, Pair{"Digit2", 3}, Pair{"Digit3", 4}, Pair{"Digit4", 5}, Pair{"Digit5", 6},
    Pair{"Digit6", 7}, Pair{"Digit7", 8}, Pair{"Digit8", 9}, Pair{"Digit9", 10}, Pair{"Digit0", 11},
    Pair{"Minus", 12}, Pair{"Equal", 13},
    // editing and punctuation (German legends: ü BracketLeft, ö Semicolon, ä Quote)
    Pair{"Escape", 1}, Pair{"Backspace", 14}, Pair{"Tab", 15}, Pair{"BracketLeft", 26},
    Pair{"BracketRight", 27}, Pair{"Enter", 28}, Pair{"Semicolon", 39}, Pair{"Quote", 40},
    Pair{"Backquote", 41}, Pair{"Backslash", 43}, Pair{"Comma", 51}, Pair{"Period", 52},
    Pair{"Slash", 53}, Pair{"Space", 57}, Pair{"CapsLock", 58}, Pair{"IntlBackslash", 86},
    // modifiers
    Pair{"ControlLeft", 29}, Pair{"ShiftLeft", 42}, Pair{"ShiftRight", 54}, Pair{"AltLeft", 56},
    Pair{"ControlRight", extended + 29}, Pair{"AltRight", extended + 56},
    Pair{"MetaLeft", extended + 91}, Pair{"MetaRight", extended + 92}, Pair{"ContextMenu", extended + 93},
    // function keys
    Pair{"F1", 59}, Pair{"F2", 60}, Pair{"F3", 61}, Pair{"F4", 62}, Pair{"F5", 63}, Pair{"F6", 64},
    Pair{"F7", 65}, Pair{"F8", 66}, Pair{"F9", 67}, Pair{"F10", 68}, Pair{"F11", 87}, Pair{"F12", 88},
    Pair{"PrintScreen", extended + 55}, Pair{"ScrollLock", 70}, Pair{"Pause", extended + 69},
    // the block above the arrows, and the arrows
    Pair{"Insert", extended + 82}, Pair{"Delete", extended + 83}, Pair{"Home", extended + 71},
    Pair{"End", extended + 79}, Pair{"PageUp", extended + 73}, Pair{"PageDown", extended + 81},
    Pair{"ArrowUp", extended + 72}, Pair{"ArrowLeft", extended + 75}, Pair{"ArrowRight", extended + 77},
    Pair{"ArrowDown", extended + 80},
    // keypad
    Pair{"NumLock", 69}, Pair{"NumpadDivide", extended + 53}, Pair{"NumpadMultiply", 55},
    Pair{"NumpadSubtract", 74}, Pair{"NumpadAdd", 78}, Pair{"NumpadEnter", extended + 28},
    Pair{"Numpad7", 71}, Pair{"Numpad8", 72}, Pair{"Numpad9", 73}, Pair{"Numpad4", 75},
    Pair{"Numpad5", 76}, Pair{"Numpad6", 77}, Pair{"Numpad1", 79}, Pair{"Numpad2", 80},
    Pair{"Numpad3", 81}, Pair{"Numpad0", 82}, Pair{"NumpadDecimal", 83}, Pair{"NumpadComma", 83},
};

}  // namespace

int set1_code(std::string_view code) {
    for (const Pair& p : pairs) {
        if (p.code == code) return p.set1;
    }
    // No pair holds 0 (the lowest is Escape with 1), so it cannot be mistaken for a key.
    return 0;
}

}  // namespace ombrast::platform::web

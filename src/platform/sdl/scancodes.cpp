// SDL scancodes (USB HID usages) to PC set-1 scan codes. Both number a key by
// its place on the keyboard, not by its legend, so the table is by position:
// the key right of T is SDL_SCANCODE_Y and set-1 21 whatever the layout prints
// on it (a German keyboard prints Z there).
//
// Keys that send an E0 prefix in set 1 (arrows, the Home/End block, right Ctrl,
// AltGr, keypad Enter and Divide, the Windows keys) are numbered 0x80 + their
// base code, as DirectInput numbers them; no base code reaches 0x80, so these
// never collide with the plain keys.
//
// German legends of the punctuation keys, with their codes:
//   ^ 41 (GRAVE)   ß 12 (MINUS)   ´ 13 (EQUALS)   ü 26 (LEFTBRACKET)
//   + 27 (RIGHTBRACKET)   ö 39 (SEMICOLON)   ä 40 (APOSTROPHE)
//   # 43 (BACKSLASH or NONUSHASH)   < 86 (NONUSBACKSLASH)
//   , 51 (COMMA)   . 52 (PERIOD)   - 53 (SLASH)

#include <SDL.h>

#include <array>

#include "platform/sdl/scancodes.hpp"

namespace ombrast::platform::sdl {
namespace {

struct Pair {
    SDL_Scancode sdl;
    int set1;
};

constexpr int extended = 0x80;

constexpr Pair pairs[] = {
    // letters, by position
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38}, {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    // digit row
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11}, {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13},
    // editing and punctuation
    {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_NONUSHASH, 43}, {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53}, {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58}, {SDL_SCANCODE_NONUSBACKSLASH, 86},
    // modifiers
    {SDL_SCANCODE_LCTRL, 29}, {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_LALT, 56}, {SDL_SCANCODE_RCTRL, extended + 29}, {SDL_SCANCODE_RALT, extended + 56},
    {SDL_SCANCODE_LGUI, extended + 91}, {SDL_SCANCODE_RGUI, extended + 92},
    {SDL_SCANCODE_APPLICATION, extended + 93},
    // function keys
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_PRINTSCREEN, extended + 55}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_PAUSE, extended + 69},
    // the block above the arrows, and the arrows
    {SDL_SCANCODE_INSERT, extended + 82}, {SDL_SCANCODE_DELETE, extended + 83},
    {SDL_SCANCODE_HOME, extended + 71}, {SDL_SCANCODE_END, extended + 79},
    {SDL_SCANCODE_PAGEUP, extended + 73}, {SDL_SCANCODE_PAGEDOWN, extended + 81},
    {SDL_SCANCODE_UP, extended + 72}, {SDL_SCANCODE_LEFT, extended + 75},
    {SDL_SCANCODE_RIGHT, extended + 77}, {SDL_SCANCODE_DOWN, extended + 80},
    // keypad
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_KP_DIVIDE, extended + 53},
    {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_KP_MINUS, 74}, {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_ENTER, extended + 28}, {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_KP_COMMA, 83},
};

constexpr std::array<unsigned char, SDL_NUM_SCANCODES> make_table() {
    std::array<unsigned char, SDL_NUM_SCANCODES> table{};
    for (const Pair& p : pairs) table[static_cast<std::size_t>(p.sdl)] = static_cast<unsigned char>(p.set1);
    return table;
}

constexpr std::array<unsigned char, SDL_NUM_SCANCODES> table = make_table();

}  // namespace

int set1_code(int sdl_scancode) {
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
    return table[static_cast<std::size_t>(sdl_scancode)];
}

}  // namespace ombrast::platform::sdl

namespace ombrast::platform::sdl {

std::string reported_keyboard_layout() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return {};
    if (SDL_GetKeyFromScancode(SDL_SCANCODE_Y) == SDLK_z) return "qwertz";
    if (SDL_GetKeyFromScancode(SDL_SCANCODE_Q) == SDLK_a) return "azerty";
    return "qwerty";
}

}  // namespace ombrast::platform::sdl

#pragma once
// SDL scancode to PC set-1 scan code; free of SDL types so tests can use it.

namespace ombrast::platform::sdl {

// PC set-1 scan code (1..255) of a key by its SDL scancode (a USB HID usage
// number); 0 for keys the game cannot name.
int set1_code(int sdl_scancode);

}  // namespace ombrast::platform::sdl

#include <string>

namespace ombrast::platform::sdl {

// The keyboard the system has set, told by the keys it prints on the US Y
// and Q positions: "qwertz", "azerty" or "qwerty"; empty before SDL's video
// runs.
std::string reported_keyboard_layout();

}  // namespace ombrast::platform::sdl

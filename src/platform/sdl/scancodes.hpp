#pragma once
// SDL scancode to PC set-1 scan code; free of SDL types so tests can use it.

namespace ombrast::platform::sdl {

// PC set-1 scan code (1..255) of a key by its SDL scancode (a USB HID usage
// number); 0 for keys the game cannot name.
int set1_code(int sdl_scancode);

}  // namespace ombrast::platform::sdl

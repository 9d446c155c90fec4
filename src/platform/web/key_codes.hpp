#pragma once
// KeyboardEvent.code to PC set-1 scan codes. Both name a key by its place on
// the keyboard, not by its legend ("KeyY" is the key right of T, set-1 21,
// whatever a German keyboard prints on it), so typing and the key maps work
// as on the desktop. Keys with an E0 prefix in set 1 are 0x80 + their base
// code, as the desktop numbers them.

#include <string_view>

namespace ombrast::platform::web {

// 0 for a key the game has no code for.
int set1_code(std::string_view code);

}  // namespace ombrast::platform::web

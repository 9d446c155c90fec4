#pragma once
// Text from outside (a file name, a word of a script) made safe for a
// terminal: every byte that is not printable, C0 and C1 controls and bytes of
// no valid UTF-8 character included, is written as \xNN, and a backslash as
// \\, so no escape sequence reaches the terminal and the bytes can be told.
// Valid UTF-8 of printable characters (an umlaut in a home directory) stays.

#include <string>
#include <string_view>

namespace ombrast::platform {

std::string printable(std::string_view text);

}  // namespace ombrast::platform

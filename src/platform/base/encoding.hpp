#pragma once
// The game's texts are Windows-1252; the fonts and the terminal want UTF-8.

#include <string>
#include <string_view>

namespace ombrast::platform {

std::string cp1252_to_utf8(std::string_view text);

// Characters without a Windows-1252 form become '?'; malformed bytes are skipped.
std::string utf8_to_cp1252(std::string_view text);

}  // namespace ombrast::platform

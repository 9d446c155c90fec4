/*
 * Turns text into a printable form from front to back, taking one ASCII byte, one whole UTF-8
 * character or one escaped byte at a time. A longer character is copied only when utf8_length
 * accepts it and its code is no C1 control. Otherwise just its first byte is escaped and the next
 * round starts at the byte after it.
 */
#include "platform/files/printable.hpp"

#include <cstdint>

namespace ombrast::platform {
namespace {

void append_escaped(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0f];
}

// Bytes of the valid UTF-8 character starting at text[0], 0 when none. Over-long
// forms, surrogates and code points above U+10FFFF are no characters.
std::size_t utf8_length(std::string_view text, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u;
    else return 0;
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E2 82 AC starts at 2, goes to 0x82 and ends at
        // 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    // Indexed by length, the smallest code that needs that many bytes: E0 80 80 decodes to 0,
    // which is below 0x800, and is refused.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte >= 0x20 && byte < 0x7f) {
            if (byte == '\\') out += '\\';
            out += static_cast<char>(byte);
            text.remove_prefix(1);
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = byte >= 0x80 ? utf8_length(text, code) : 0;
        // U+0080..U+009F are the C1 controls (0xC2 0x9B is the CSI); U+00A0 on prints.
        if (length > 0 && code >= 0xA0) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        // 0xC2 0x9B comes out as \xc2\x9b over two rounds, since 0x9B starts no character.
        append_escaped(out, byte);
        text.remove_prefix(1);
    }
    return out;
}

}  // namespace ombrast::platform

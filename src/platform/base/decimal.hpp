#pragma once
// Strict decimal numbers for the command line, scripts and our own files: digits only
// (no spaces, no '+', no 0x, never octal), in the type's range. A leading '-'
// is accepted only where the caller allows it.

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace ombrast {

template <typename Int>
std::optional<Int> parse_decimal(std::string_view text, bool allow_minus = false) {
    const std::string_view digits = (allow_minus && !text.empty() && text.front() == '-') ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    Int value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace ombrast

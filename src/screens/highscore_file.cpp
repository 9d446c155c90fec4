#include "screens/highscore_file.hpp"

#include <string_view>

namespace ombrast {
namespace {

constexpr char separator = '|';

// Leading spaces and tabs and one sign are allowed; reading stops at the first
// character that is no digit; no digits give 0. The value is accumulated modulo
// 2^64, so an over-long number cannot overflow and still yields its true low 32 bits.
std::int32_t parse_score(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    }
    return low_32_bits(negative ? 0 - value : value);
}

// name "|" score; a line without "|" is all name with score 0.
HighscoreEntry parse_row(std::string_view line) {
    HighscoreEntry entry;
    const std::size_t first = line.find(separator);
    entry.name = std::string(line.substr(0, first));
    if (first != std::string_view::npos) {
        const std::string_view rest = line.substr(first + 1);
        entry.score = parse_score(rest.substr(0, rest.find(separator)));
    }
    return entry;
}

}  // namespace

std::int32_t low_32_bits(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

HighscoreRows parse_highscore_lines(const std::vector<std::string>& lines) {
    HighscoreRows rows{};
    for (std::size_t i = 0; i < rows.size() && i < lines.size(); ++i) rows[i] = parse_row(lines[i]);
    return rows;
}

std::vector<std::string> highscore_lines(std::span<const HighscoreEntry> rows) {
    std::vector<std::string> lines;
    for (const HighscoreEntry& entry : rows) {
        if (!entry.name.empty()) lines.push_back(entry.name + separator + std::to_string(entry.score));
    }
    return lines;
}

}  // namespace ombrast

#pragma once
// The text of Highscore.txt: up to ten lines name "|" score, best first.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "state/highscore_entry.hpp"

namespace ombrast {

using HighscoreRows = std::array<HighscoreEntry, highscore_rows>;

// Only the low 32 bits of a score are kept, in two's complement.
std::int32_t low_32_bits(std::uint64_t value);

// Rows 0..9 from the file's lines: name before the first "|", the score after
// it (up to a second "|"); missing lines are free rows, lines after the tenth
// are ignored.
HighscoreRows parse_highscore_lines(const std::vector<std::string>& lines);

// The lines to write: every row with a name, in order.
std::vector<std::string> highscore_lines(std::span<const HighscoreEntry> rows);

}  // namespace ombrast

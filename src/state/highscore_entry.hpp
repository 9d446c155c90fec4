#pragma once

#include <cstdint>
#include <string>

namespace ombrast {

struct HighscoreEntry {
    std::string name;       // Windows-1252; empty for a free row
    std::int32_t score = 0;
    std::uint8_t naming = 0;  // 1: the row whose name is being typed
    std::string run;          // file in Replays/ holding the game behind this row; empty: none
};

constexpr int highscore_rows = 10;  // entries 0..9 are shown and saved; entry 10 is the pending one

}  // namespace ombrast

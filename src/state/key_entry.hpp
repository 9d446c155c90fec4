#pragma once

#include <string>

namespace ombrast {

struct KeyEntry {
    int held = 0;          // consecutive highscore-screen frames the key has been down
    std::string plain;     // Windows-1252 text typed without Shift
    std::string shifted;   // text typed with Shift
};

}  // namespace ombrast

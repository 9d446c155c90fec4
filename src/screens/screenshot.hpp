#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "state/game.hpp"

namespace ombrast {

// "Screens\Screen_<n>.png" for the number after the highest present (0 when
// there is none): the folder is looked through once, not probed from 0.
std::string next_screenshot_name(const platform::Files& files);

// Saves png under the first number from next on (found from the folder when
// next is -1) that no file has, claimed by exclusive creation; next becomes
// the number after it. The path saved, or empty after saying on stderr, in
// one line, why not (a failed save keeps its number).
std::string save_screenshot_file(const platform::Files& files, std::int64_t& next, std::string_view png);

// On F12 released: grabs the frame drawn so far and saves it under the next
// number no file has, claimed by exclusive creation, so two games at once
// never take one number. A failure says one line on stderr.
void screenshot_step(Game& game);

}  // namespace ombrast

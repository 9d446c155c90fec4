#pragma once
#include <cstdint>
#include <string>

#include "state/game.hpp"

namespace ombrast {

// "Screens\Screen_<n>.png" for the number after the highest present (0 when
// there is none): the folder is looked through once, not probed from 0.
std::string next_screenshot_name(const platform::Files& files);

// On F12 released: grabs the frame drawn so far and saves it under the next
// number no file has, claimed by exclusive creation, so two games at once
// never take one number. A failure says one line on stderr.
void screenshot_step(Game& game);

}  // namespace ombrast

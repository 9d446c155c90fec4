#pragma once
#include <string>

#include "state/game.hpp"

namespace ombrast {

// "Screens\Screen_<n>.png" for the first n whose file is missing, empty or a directory.
std::string next_screenshot_name(const platform::Files& files);

// On F12 released: grabs the frame drawn so far and saves it as the next screenshot.
void screenshot_step(Game& game);

}  // namespace ombrast

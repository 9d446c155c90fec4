#pragma once
#include <string>
#include <string_view>

#include "state/game.hpp"

namespace ombrast {

// Draws each character as one 25x50 cell of a digit strip from x = 0.
void draw_digit_strip(Game& game, int sprite, std::string_view text, int y);

// "086/100": three digits (padded or cut) and "/100".
std::string life_text(int life);

// Size, top-left corner and alpha of the level banner in frame 0..100 of its run.
struct BannerLook {
    int width, height, x, y, alpha;
};
BannerLook banner_look(int frame);

void level_banner_step(Game& game);
void score_and_life_step(Game& game);
void game_over_test(Game& game);

}  // namespace ombrast

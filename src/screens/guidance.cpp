#include "screens/guidance.hpp"

#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr Color guidance_colour = 0xaaaaaa;  // the menu's grey for what is not chosen
constexpr int bottom_margin = 6;             // pixels between the line and the screen's lower edge

}  // namespace

int guidance_top(Game& game) {
    game.screen.draw_font(font::guidance);
    return platform::screen_height - bottom_margin - game.screen.text_height("");
}

void draw_guidance(Game& game, const std::string& text) {
    auto& screen = game.screen;
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    const int y = guidance_top(game);
    screen.draw_text(platform::screen_width / 2 - screen.text_width(text) / 2, y, text, guidance_colour);
    screen.draw_end();
}

}  // namespace ombrast

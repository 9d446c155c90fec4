/*
 * Shows one line of small grey text, centred on the screen. The German text goes through
 * text_string first, so the translated text is what gets measured and drawn. Font selection stays
 * behind in game.screen after each call.
 */
#include "screens/guidance.hpp"

#include "state/assets.hpp"
#include "state/language.hpp"

namespace ombrast {
namespace {

constexpr Color guidance_colour = 0xaaaaaa;  // the menu's grey for what is not chosen
constexpr int bottom_margin = 6;             // pixels between the line and the screen's lower edge

}  // namespace

int guidance_top(Game& game) {
    game.screen.draw_font(font::guidance);
    // The height depends on the selected font, hence the draw_font before it.
    return platform::screen_height - bottom_margin - game.screen.text_height("");
}

void draw_guidance(Game& game, std::string_view german) {
    draw_guidance_at(game, german, guidance_top(game));
}

void draw_guidance_at(Game& game, std::string_view german, int y) {
    auto& screen = game.screen;
    const std::string line = text_string(game, german);
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::guidance);
    screen.draw_text(platform::screen_width / 2 - screen.text_width(line) / 2, y, line, guidance_colour);
    screen.draw_end();
}

void prepare_guidance(Game& game, std::string_view german) {
    game.screen.draw_font(font::guidance);
    game.screen.prepare_text(text_string(game, german), guidance_colour);
}

}  // namespace ombrast

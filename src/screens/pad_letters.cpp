/*
 * Lets the arrow keys spell a name from a row of letters. game.pad_letter holds the state:
 * negative while the row is hidden, otherwise the index of the chosen letter. pad_letters_step
 * changes it and the name, draw_pad_letters only shows it.
 */
#include "screens/pad_letters.hpp"

#include <cstring>

#include "platform/base/input.hpp"
#include "screens/name_fit.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr int row_y = 712;          // between the last table row (ends at y = 710) and the guidance line
constexpr int cell_width = 24;      // pixels a letter
constexpr Color chosen_colour = 0xffffff;
constexpr Color letter_colour = 0x777777;

int letter_count() { return static_cast<int>(std::strlen(pad_letter_row)); }

}  // namespace

bool pad_letters_step(Game& game, std::string& name) {
    const auto& input = game.input;
    const int n = letter_count();
    const bool left = input.key_released(platform::scan::left);
    const bool right = input.key_released(platform::scan::right);
    if (game.pad_letter < 0) {
        if (!left && !right && !input.key_released(platform::scan::up)) return false;
        game.pad_letter = 0;  // the first arrow only brings the row up
        return false;
    }
    // Adding n - 1 instead of subtracting 1 keeps the index from going negative: with 39 letters,
    // left from 0 gives 38, the space at the end.
    if (left) game.pad_letter = (game.pad_letter + n - 1) % n;
    if (right) game.pad_letter = (game.pad_letter + 1) % n;
    const std::size_t before = name.size();
    if (input.key_released(platform::scan::up)) {
        // At the width limit append_fitting takes the letter back, so up changes nothing.
        append_fitting(game, name, std::string(1, pad_letter_row[game.pad_letter]));
    }
    if (input.key_released(platform::scan::down) && !name.empty()) name.pop_back();
    return name.size() != before || input.key_released(platform::scan::down);
}

bool draw_pad_letters(Game& game) {
    if (game.pad_letter < 0) return false;
    auto& screen = game.screen;
    screen.draw_font(font::guidance);
    const int n = letter_count();
    const int left = platform::screen_width / 2 - n * cell_width / 2;
    for (int i = 0; i < n; ++i) {
        const std::string letter(1, pad_letter_row[i]);
        // Each letter is centred in its own 24-pixel cell, so narrow and wide letters keep an even
        // spacing.
        const int x = left + i * cell_width + cell_width / 2 - screen.text_width(letter) / 2;
        screen.draw_text(x, row_y, letter, i == game.pad_letter ? chosen_colour : letter_colour);
    }
    return true;
}

}  // namespace ombrast

/*
 * Measures highscore names and cuts them to the width limit; each measurement of a non-empty name
 * leaves font::score_list selected.
 */
#include "screens/name_fit.hpp"

#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr int cell_width = 30;        // one Courier New 50 character
constexpr char ellipsis = '\x85';     // "…" in Windows-1252

}  // namespace

int name_width(Game& game, std::string_view name) {
    if (name.empty()) return 0;
    game.screen.draw_font(font::score_list);
    const int measured = game.screen.text_width(std::string(name));
    return measured > 0 ? measured : static_cast<int>(name.size()) * cell_width;
}

void append_fitting(Game& game, std::string& name, std::string_view typed) {
    for (const char c : typed) {
        name += c;
        if (name_width(game, name) > name_width_limit) {
            name.pop_back();
            return;
        }
    }
}

std::string fitted_name(Game& game, const std::string& name) {
    if (name_width(game, name) <= name_width_limit) return name;
    std::string cut = name;
    // The whole name is already known to be too wide, so one character goes before the first test.
    // At 30 pixels each, 25 characters become 20 plus the ellipsis, exactly 630.
    do {
        cut.pop_back();
    } while (!cut.empty() && name_width(game, cut + ellipsis) > name_width_limit);
    return cut + ellipsis;
}

}  // namespace ombrast

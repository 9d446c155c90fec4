#pragma once
// Highscore names and the table's columns: a name ends before the score
// column in the table's font, both while it is typed and when it is shown.

#include <string>
#include <string_view>

#include "state/game.hpp"

namespace ombrast {

// Pixels a name may take from x = 10 in the table's font (Courier New 50, 30
// pixels a character): 21 characters. The name, its cursor "|" and a gap still
// end before the widest score, "-2147483648", which starts at x = 684.
constexpr int name_width_limit = 630;

// Width of a name in the table's font. Without that font (nothing is drawn
// then) every character counts as one 30-pixel cell, so the limit holds all
// the same.
int name_width(Game& game, std::string_view name);

// Appends the typed characters one by one while the name still fits; typing
// stops at the first one that would not.
void append_fitting(Game& game, std::string& name, std::string_view typed);

// The name as the table shows it: whole when it fits, otherwise cut so that
// it and a closing "…" fit. Stored names are never changed.
std::string fitted_name(Game& game, const std::string& name);

}  // namespace ombrast

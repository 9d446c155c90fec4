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

// Every character is at least a pixel wide, so more than name_width_limit of
// them never fit: a stored name of any length is measured by its head only.
// A longer prefix is never narrower, so the longest prefix that fits with the
// ellipsis is found by halving, a dozen measurements however long the name.
std::string fitted_name(Game& game, const std::string& name) {
    const std::string_view head = std::string_view(name).substr(0, name_width_limit + 1);
    if (name_width(game, head) <= name_width_limit) return name;  // then head is the whole name
    std::size_t fits = 0;                // the prefix of this length fits with the ellipsis (or is empty)
    std::size_t too_wide = head.size();  // this one does not (the head itself is too wide)
    std::string probe;
    while (too_wide - fits > 1) {
        const std::size_t mid = fits + (too_wide - fits) / 2;
        probe.assign(head.substr(0, mid));
        probe += ellipsis;
        if (name_width(game, probe) <= name_width_limit) {
            fits = mid;
        } else {
            too_wide = mid;
        }
    }
    return std::string(head.substr(0, fits)) + ellipsis;
}

}  // namespace ombrast

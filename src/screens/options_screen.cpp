/*
 * Shows the settings page and edits game.settings in place. Each active frame options_frame either
 * leaves on Esc or lets keys_step and then click_step act, and draws afterwards, so a change is
 * visible at once. Keys and clicks both go through change_option. The row number ties everything
 * together: row_labels, value_text and change_option must keep the same order. Nothing is written
 * to disk until leave, and then only if game.save_settings is set.
 */
#include "screens/options_screen.hpp"

#include <array>
#include <string>

#include "platform/base/input.hpp"
#include "screens/guidance.hpp"
#include "screens/key_maps.hpp"
#include "screens/menu.hpp"
#include "screens/screenshot.hpp"
#include "state/assets.hpp"
#include "state/language.hpp"

namespace ombrast {
namespace {

constexpr Color white = 0xffffff;
constexpr Color grey = 0xaaaaaa;
constexpr Color green = 0xff00;
constexpr const char* title_text = "Optionen";
constexpr int first_row_y = 130;   // top of row 0; rows are 62 pixels apart
constexpr int row_spacing = 62;
constexpr int row_height = 50;
constexpr Box title_box{312, 10, 400, 90};
constexpr int label_x = 60;
constexpr int value_x = 560;       // the value's box: from here 400 pixels wide
constexpr int value_w = 400;

// Fewer labels than options_rows would compile and leave null pointers at the end, so a new row
// needs its label here. \xFC is the Windows-1252 byte of the umlaut; the escape ends there because
// "r" is no hex digit.
constexpr std::array<const char*, options_rows> row_labels{
    "Effekte", "Musik", "Start", "Sprache", "Tastatur f\xFCr Namen", "Zeiger-Tempo (Controller)",
    "Totzone (Controller)", "weniger Blitzen"};

// Rows are 50 high and 62 apart, so 12 pixels lie between them and a click hits at most one. Row 7
// takes y = 564..614. The row box spans x = 50..960 and ends where the value box does.
Box value_box(int row) { return Box{value_x, first_row_y + row * row_spacing, value_w, row_height}; }
Box row_box(int row) { return Box{label_x - 10, first_row_y + row * row_spacing, value_x + value_w - label_x + 10, row_height}; }

// Moves by whole steps and holds the result within low..high: a volume of 5 taken down by 10 would
// be -5 and becomes 0.
int stepped(int value, int step, int by, int low, int high) {
    const int v = value + step * by;
    return v < low ? low : v > high ? high : v;
}

// One of n choices, stepping round.
int cycled(int index, int step, int n) { return ((index + step) % n + n) % n; }

// Cycles through "as the system" plus the choices themselves. With two languages there are three
// positions: stepping down from unset gives index -1, which wraps to 2 and so to enum value 1;
// stepping up from there returns to unset. The casts need the enum to count from 0 without gaps.
template <typename E>
std::optional<E> cycled_choice(std::optional<E> value, int step, int choices) {
    const int index = value ? static_cast<int>(*value) + 1 : 0;  // 0: as the system
    const int next = cycled(index, step, choices + 1);
    if (next == 0) return std::nullopt;
    return static_cast<E>(next - 1);
}

std::string percent(int value) { return std::to_string(value) + " %"; }

const char* layout_label(KeyLayout layout) {
    switch (layout) {
    case KeyLayout::Qwerty: return "QWERTY (US)";
    case KeyLayout::Azerty: return "AZERTY (franz\xF6sisch)";
    case KeyLayout::Qwertz: break;
    }
    return "QWERTZ (deutsch)";
}

// The value of a row as shown.
std::string value_text(const Game& game, int row) {
    const Settings& s = game.settings;
    switch (row) {
    case 0: return percent(s.effects_volume);
    case 1: return percent(s.music_volume);
    case 2: return text_string(game, s.fullscreen ? "Vollbild" : "Fenster");
    case 3:
        if (!s.language) return text_string(game, "wie das System");
        return text_string(game, *s.language == Language::English ? "Englisch" : "Deutsch");
    case 4: return text_string(game, s.layout ? layout_label(*s.layout) : "wie das System");
    case 5: return percent(s.pointer_speed);
    case 6: return percent(s.dead_zone);
    default: return text_string(game, s.reduce_flashing ? "an" : "aus");
    }
}

void draw_row(Game& game, int row) {
    auto& screen = game.screen;
    const Box box = row_box(row);
    const bool pointed = box.contains(game.input.mouse_x(), game.input.mouse_y());
    // The chosen row stays green even under the pointer.
    const Color colour = row == game.options_row ? green : pointed ? white : grey;
    const int y = box.y + row_height / 2;
    const std::string label = text_string(game, row_labels[static_cast<std::size_t>(row)]);
    screen.draw_text(label_x, y - screen.text_height(label) / 2, label, colour);
    const Box v = value_box(row);
    screen.draw_box(v.x, v.y, v.w, v.h, colour);
    const std::string value = value_text(game, row);
    screen.draw_text(v.x + v.w / 2 - screen.text_width(value) / 2, y - screen.text_height(value) / 2, value, colour);
    screen.draw_text(v.x + 12, y - screen.text_height("<") / 2, "<", colour);
    screen.draw_text(v.x + v.w - 12 - screen.text_width(">"), y - screen.text_height(">") / 2, ">", colour);
}

void draw_page(Game& game) {
    auto& screen = game.screen;
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::title);
    const std::string title = text_string(game, title_text);
    screen.draw_text(platform::screen_width / 2 - screen.text_width(title) / 2, 10, title, white);
    // draw_row measures its texts in the font selected at that moment, so this switch has to come
    // after the title and before the rows.
    screen.draw_font(font::button);
    screen.draw_mode(platform::mode_outline | platform::mode_transparent_text);
    for (int row = 0; row < options_rows; ++row) draw_row(game, row);
    // The crosshair of the menu, over the rows.
    const int mx = game.input.mouse_x(), my = game.input.mouse_y();
    screen.draw_line(mx - 10, my, 20, 0, 0xffff);
    screen.draw_line(mx, my - 10, 0, 20, 0xffff);
    screen.draw_end();
    draw_guidance(game, guidance::options);
}

void leave(Game& game) {
    // Saving comes only here, so values stepped through on the way to the final one are never
    // written.
    if (game.save_settings) save_settings(game.player_files, game.settings);
    game.game_state = GameState::Menu;
}

void keys_step(Game& game) {
    const auto& input = game.input;
    // The row moves before the value changes, so an up or down released together with left or
    // right applies the change to the new row.
    if (input.key_released(platform::scan::up)) game.options_row = cycled(game.options_row, -1, options_rows);
    if (input.key_released(platform::scan::down)) game.options_row = cycled(game.options_row, 1, options_rows);
    if (input.key_released(platform::scan::left)) change_option(game, game.options_row, -1);
    if (input.key_released(platform::scan::right) || input.key_released(platform::scan::enter)) {
        change_option(game, game.options_row, 1);
    }
}

// A click on a row's left half steps its value down, anywhere else on the row up.
void click_step(Game& game) {
    // Acts only in the frame the button goes down, so holding it does not keep stepping the value.
    if (!game.input.mouse_went_down(1)) return;
    const int mx = game.input.mouse_x(), my = game.input.mouse_y();
    if (title_box.contains(mx, my)) {
        leave(game);
        return;
    }
    for (int row = 0; row < options_rows; ++row) {
        if (!row_box(row).contains(mx, my)) continue;
        game.options_row = row;
        const Box v = value_box(row);
        // The value box covers x = 560..960 with its middle at 760: a click at x = 700 steps down,
        // one at 760 steps up, and so does one on the label.
        change_option(game, row, v.contains(mx, my) && mx < v.x + v.w / 2 ? -1 : 1);
        game.sounds.add(Sound::MenuSelect, mx);
    }
}

}  // namespace

void change_option(Game& game, int row, int step) {
    Settings& s = game.settings;
    switch (row) {
    case 0: s.effects_volume = stepped(s.effects_volume, step, 10, 0, volume_max); break;
    case 1: s.music_volume = stepped(s.music_volume, step, 10, 0, volume_max); break;
    // With two states, a step in either direction is the same flip, so step is not used.
    case 2: s.fullscreen = !s.fullscreen; break;
    case 3: s.language = cycled_choice(s.language, step, 2); break;
    case 4: s.layout = cycled_choice(s.layout, step, 3); break;
    case 5: s.pointer_speed = stepped(s.pointer_speed, step, 10, pointer_speed_min, pointer_speed_max); break;
    case 6: s.dead_zone = stepped(s.dead_zone, step, 5, 0, dead_zone_max); break;
    default: s.reduce_flashing = !s.reduce_flashing; break;
    }
    // These two rows need more than the stored value: the language in use is chosen again from
    // setting and system, and the key maps may have to be loaded.
    if (row == 3) set_language(game, choose_language(std::nullopt, s.language, game.system_language));
    if (row == 4) apply_key_layout(game);
}

void apply_key_layout(Game& game) {
    const KeyLayout layout = game.settings.layout.value_or(game.system_layout);
    // Compares the layouts in effect, not the settings. On a QWERTZ system, going from "as the
    // system" to QWERTZ changes the setting but loads no maps.
    if (layout != game.key_layout) {
        game.key_layout = layout;
        load_key_maps(game);
    }
}

void options_frame(Game& game) {
    if (!game.screen.active()) return;
    game.screen.clear(0);
    game.input.examine_keyboard();
    game.input.examine_mouse();
    if (game.input.key_released(platform::scan::esc)) {
        // Esc skips the key and click steps, so nothing else released or clicked in this frame can
        // alter a setting after the save. The page is still drawn one last time.
        leave(game);
    } else {
        keys_step(game);
        click_step(game);
    }
    draw_page(game);
    screenshot_step(game);
}

}  // namespace ombrast

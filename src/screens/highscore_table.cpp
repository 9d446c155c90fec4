#include "screens/highscore_table.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include "platform/base/input.hpp"
#include "platform/files/printable.hpp"
#include "screens/guidance.hpp"
#include "screens/highscore_file.hpp"
#include "screens/highscore_store.hpp"
#include "screens/key_maps.hpp"
#include "screens/name_fit.hpp"
#include "screens/pad_letters.hpp"
#include "screens/run_index.hpp"
#include "screens/screenshot.hpp"
#include "state/assets.hpp"
#include "state/language.hpp"

namespace ombrast {
namespace {

constexpr char separator = '|';
constexpr int blink_period = 60;   // frames; the cursor shows in the first 29 of them
constexpr int cursor_frames = 30;
constexpr int score_right_edge = 1014;
constexpr int first_row_y = 120;
constexpr int row_spacing = 60;
constexpr int pending = highscore_rows;  // index of the entry prepared on entry
constexpr Color named_row_frame = 0xffffff;  // white like the menu's frames
constexpr int frame_left = 4;            // the frame runs 6 pixels left of the name
constexpr int frame_width = 1016;        // and 6 right of the score

void prepare_pending_entry(Game& game) {
    HighscoreEntry& entry = game.highscores[pending];
    entry = HighscoreEntry{};
    if (game.prev_game_state == GameState::Playing) {
        entry.score = low_32_bits(static_cast<std::uint64_t>(game.score));
        entry.naming = 1;
        entry.run = game.finished_run;
    }
}

void load_highscores(Game& game) {
    // The table file exists from the first visit on; a replay writes nothing,
    // and neither does a run with no place for the player's files.
    if (game.save_highscores && game.player_files_problem.empty() &&
        game.player_files.file_size(highscore_file_name) == -1) {
        create_highscore_table(game.player_files);
    }
    HighscoreRows rows = load_highscore_table(game.player_files).rows;
    attach_runs(game.player_files, rows);
    std::copy(rows.begin(), rows.end(), game.highscores.begin());
}

// Highest first; equal scores keep their order, so the result never depends on
// the sort's inner working.
void sort_highscores(Game& game) {
    std::stable_sort(game.highscores.begin(), game.highscores.end(),
                     [](const HighscoreEntry& a, const HighscoreEntry& b) { return a.score > b.score; });
}

// Row 0 pure green, row 9 pure red.
Color row_colour(int row) {
    const auto red = static_cast<Color>(row * 255 / 9);
    const auto green = static_cast<Color>((highscore_rows - 1 - row) * 255 / 9);
    return red + green * 256;
}

// A typed "|" would split the name when the file is read back, so it is dropped.
std::string typed_name_text(const Game& game) {
    std::string text = typed_text(game);
    std::erase(text, separator);
    return text;
}

// The named row takes this frame's typed text (as far as it fits), then
// Backspace, then the cursor.
std::string row_text(Game& game, HighscoreEntry& entry) {
    if (entry.naming != 1) return fitted_name(game, entry.name);
    const std::size_t before = entry.name.size();
    append_fitting(game, entry.name, typed_name_text(game));
    const bool typed = entry.name.size() != before;
    const bool erase = game.key_table[platform::scan::backspace].held == 1 && !entry.name.empty();
    if (erase) entry.name.pop_back();
    const bool by_pad = pad_letters_step(game, entry.name);
    if (erase || typed || by_pad) game.sounds.add(Sound::KeyTyped, 512);
    std::string text = entry.name;
    if (game.blink_frames < cursor_frames) text += separator;
    return text;
}

// Row 0..9 whose name is being typed, or -1 (none, or the entry fell below the ten).
int named_row(const Game& game) {
    for (int i = 0; i < highscore_rows; ++i) {
        if (game.highscores[static_cast<std::size_t>(i)].naming == 1) return i;
    }
    return -1;
}

// A frame around the row being named, in the gaps between the rows.
void mark_named_row(Game& game) {
    const int row = named_row(game);
    if (row < 0) return;
    game.screen.draw_mode(platform::mode_transparent_text | platform::mode_outline);
    game.screen.draw_box(frame_left, first_row_y + row_spacing * row - 1, frame_width, row_spacing - 1,
                         named_row_frame);
    game.screen.draw_mode(platform::mode_transparent_text);
}

void draw_table(Game& game) {
    auto& screen = game.screen;
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::title);
    // The title is kept in German (the frame trace shows it); the player reads it in his language.
    const std::string title = text_string(game, game.result_title);
    screen.draw_text(512 - screen.text_width(title) / 2, 10, title, game.result_title_color);

    screen.draw_font(font::score_list);
    for (int i = 0; i < highscore_rows; ++i) {
        HighscoreEntry& entry = game.highscores[static_cast<std::size_t>(i)];
        const Color colour = row_colour(i);
        const int y = first_row_y + row_spacing * i;
        const std::string text = row_text(game, entry);
        screen.draw_font(font::score_list);
        screen.draw_text(10, y, text, colour);
        const std::string score = std::to_string(entry.score);
        screen.draw_text(score_right_edge - screen.text_width(score), y, score, colour);
    }
    mark_named_row(game);
    const bool letters = named_row(game) >= 0 && draw_pad_letters(game);
    screen.draw_end();
    const bool runs = std::any_of(game.highscores.begin(), game.highscores.begin() + highscore_rows,
                                  [](const HighscoreEntry& e) { return !e.run.empty(); });
    draw_guidance(game, letters                ? guidance::pad_letters
                        : named_row(game) >= 0 ? guidance::name_entry
                        : runs                 ? guidance::table_with_runs
                                               : guidance::back_to_menu);
}

// The row 0..9 under the pointer, or -1: the band of the row, the gaps above and below it included.
int row_at(int x, int y) {
    if (x <= frame_left || x >= frame_left + frame_width || y < first_row_y - 1) return -1;
    const int row = (y - (first_row_y - 1)) / row_spacing;
    return row < highscore_rows ? row : -1;
}

}  // namespace

void enter_highscores(Game& game) {
    prepare_pending_entry(game);
    load_highscores(game);
    sort_highscores(game);
    game.score = 0;
    game.blink_frames = 0;
    game.watch_row = -1;
    game.pad_letter = -1;
}

void highscores_frame(Game& game) {
    if (!game.screen.active()) return;
    if (++game.blink_frames > blink_period) game.blink_frames = 1;

    game.screen.clear(0);
    game.input.examine_keyboard();
    update_key_holds(game);
    game.input.examine_mouse();

    // Saving comes before this frame's typing, so keys pressed with the
    // releasing Enter are not part of the stored name. A left click on a row
    // with a run plays it; anywhere else it leaves like Esc, but not while a
    // name is being typed.
    const bool clicked = named_row(game) < 0 && game.input.mouse_went_down(1);
    const int row = clicked ? row_at(game.input.mouse_x(), game.input.mouse_y()) : -1;
    if (row >= 0 && !game.highscores[static_cast<std::size_t>(row)].run.empty()) {
        game.watch_row = row;  // from the next pass on the run plays
        game.watch_speed = 1;
        game.sounds.add(Sound::MenuSelect, game.input.mouse_x());
    } else if (game.input.key_released(platform::scan::enter) || game.input.key_released(platform::scan::esc) ||
               clicked) {
        if (game.save_highscores) save_highscores(game);
        game.game_state = GameState::Menu;
    }

    draw_table(game);
    screenshot_step(game);
}

void watching_frame(Game& game) {
    if (!game.screen.active()) return;
    game.input.examine_keyboard();
    if (game.input.key_released(platform::scan::esc)) game.watch_row = -1;
    if (game.input.key_released(platform::scan::space)) game.watch_speed = game.watch_speed >= 4 ? 1 : game.watch_speed * 2;
}

// A table that cannot be saved is worth one line: the scores just typed are lost.
// Another game may have saved since this one loaded: its rows are kept.
bool save_highscores(Game& game) {
    if (!game.player_files_problem.empty()) {
        std::fprintf(stderr, "ombrast: the highscore table was not saved: %s\n", game.player_files_problem.c_str());
        return false;
    }
    std::string error;
    save_run_index(game.player_files, std::span(game.highscores).first<highscore_rows>());
    if (save_highscore_table(game.player_files, game.highscores, error)) return true;
    if (error.empty()) return false;  // an unreadable table: said already
    std::fprintf(stderr, "ombrast: %s: the highscore table was not saved: %s\n",
                 platform::printable(game.player_files.resolve(highscore_file_name).string()).c_str(), error.c_str());
    return false;
}

}  // namespace ombrast

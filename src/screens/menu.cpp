/*
 * Runs one frame of the main menu and works out where its tiles and buttons lie. menu_frame reads
 * the input, counts how long the mouse button has been down and then draws; the draw functions
 * also act on a click, since they have just tested the pointer against the box. keyboard_step
 * comes after them and ends in the same click_tile and choose_button as the mouse. The shared
 * state lives in Game: menu_tile is the selected tile, menu_focus the item the arrows reached
 * (negative for none), menu_button_frames the click counter. Choosing "Beenden" travels back as
 * false until menu_frame sets quit.
 */
#include "screens/menu.hpp"

#include <array>

#include "platform/base/input.hpp"
#include "screens/guidance.hpp"
#include "screens/menu_focus.hpp"
#include "state/assets.hpp"
#include "state/language.hpp"

namespace ombrast {
namespace {

// Colours hold red in the lowest byte and blue in the third, so 0xffff is red plus green, which
// makes yellow, and 0xff0000 is blue.
constexpr Color white = 0xffffff;
constexpr Color grey = 0xaaaaaa;
constexpr Color green = 0xff00;
constexpr Color yellow = 0xffff;
constexpr Color blue = 0xff0000;

constexpr Box preview_frame{800, 10, 200, 200};
constexpr std::array<const char*, 3> button_labels{"Steuerung", "Highscore", "Beenden"};
constexpr const char* options_label = "Optionen";
constexpr const char* title_text = "Ombrast";
constexpr Color title_colour = 0xffffff;
constexpr int title_y = 455;    // the free band below the grid (which ends at y = 440)
constexpr int guidance_y = 650; // above the buttons, which take y = 700..750

// Rows 1 and 2 hold 7 tiles, leaving room for the preview; rows 3 and 4 hold 9 and 8.
std::pair<int, int> tile_cell(int tile) {
    // Steps one column per tile and wraps when the row is full: tile 6 ends at column 7 of row 1,
    // tile 7 wraps to column 1 of row 2, tile 14 opens row 3 and tile 30 ends at column 8 of row
    // 4. Both results count from 1, which tile_box allows for.
    int column = 0;
    int row = 1;
    for (int i = 0; i <= tile; ++i) {
        ++column;
        if ((row < 3 && column > 7) || (row >= 3 && column > 9)) {
            column = 1;
            ++row;
        }
    }
    return {column, row};
}

void draw_crosshair(Game& game) {
    const int mx = game.input.mouse_x();
    const int my = game.input.mouse_y();
    game.screen.draw_line(mx - 10, my, 20, 0, yellow);
    game.screen.draw_line(mx, my - 10, 0, 20, yellow);
}

void load_preview(Game& game, int tile) {
    auto& screen = game.screen;
    // The label doubles as the file name, so tile 7 shows lvl/07.png; when that cannot be loaded,
    // error.png goes into the same sprite instead.
    if (!screen.sprite_load(sprite::preview, game.files.resolve("lvl/" + tile_label(tile) + ".png").string(), false)) {
        screen.sprite_load(sprite::preview, game.files.resolve("lvl/error.png").string(), false);
    }
}

// A first click selects a tile, a click on the selected tile starts it.
void click_tile(Game& game, int tile) {
    if (tile != game.menu_tile) {
        load_preview(game, tile);
        game.menu_tile = tile;
        game.sounds.add(Sound::MenuSelect, game.input.mouse_x());
        return;
    }
    game.game_state = GameState::Playing;
    game.sounds.add(Sound::GameStart, game.input.mouse_x());
    // Tile 0 starts the endless mode and tile n starts level n - 1, so tile 5 sets level 4. Both
    // branches write endless_mode, or the choice of the last game would stay in force.
    if (game.menu_tile > 0) {
        game.level = game.menu_tile - 1;
        game.endless_mode = 0;
    } else {
        game.level = 0;
        game.endless_mode = 1;
    }
}

void draw_level_grid(Game& game) {
    auto& screen = game.screen;
    const bool clicked = game.menu_button_frames == 1;
    for (int i = 0; i < menu_tiles; ++i) {
        const Box box = tile_box(i);
        const std::string label = tile_label(i);
        const int half_w = screen.text_width(label) / 2;
        const int half_h = screen.text_height(label) / 2;
        Color colour = grey;
        if (box.contains(game.input.mouse_x(), game.input.mouse_y())) {
            colour = white;
            if (clicked) click_tile(game, i);
        }
        if (game.menu_focus == i) colour = white;
        // Tested last, so the green of the selection wins over the white of pointer and focus.
        // click_tile has already run by now, so a tile just selected is green in this same frame.
        if (game.menu_tile == i) colour = green;
        screen.draw_box(box.x, box.y, box.w, box.h, colour);
        screen.draw_text(box.x - half_w + 50, box.y - half_h + 50, label, colour);
    }
}

// What a button does when it is chosen; false when "Beenden" ends the program.
bool choose_button(Game& game, int i) {
    // Button 2 is the one that ends the program: it makes no sound, changes no state and is the
    // only one to give false.
    if (i != 2) game.sounds.add(Sound::MenuSelect, game.input.mouse_x());
    if (i == 0) game.game_state = GameState::Controls;
    if (i == 1) {
        game.game_state = GameState::Highscores;
        game.result_title = "Highscore";
        game.result_title_color = blue;
    }
    if (i == options_button) game.game_state = GameState::Options;
    return i != 2;
}

// False when "Beenden" ended the program.
bool draw_buttons(Game& game) {
    auto& screen = game.screen;
    screen.draw_font(font::button);
    for (int i = 0; i < static_cast<int>(button_labels.size()); ++i) {
        const Box box = button_box(i);
        const std::string label = text_string(game, button_labels[static_cast<std::size_t>(i)]);
        Color colour = game.menu_focus == menu_focus_button(i) ? white : grey;
        if (box.contains(game.input.mouse_x(), game.input.mouse_y())) {
            colour = white;
            if (game.menu_button_frames == 1 && !choose_button(game, i)) return false;
        }
        const int half_w = screen.text_width(label) / 2;
        const int half_h = screen.text_height(label) / 2;
        screen.draw_box(box.x, box.y, box.w, box.h, colour);
        // 175 is the box's left offset of 20 plus half its width of 310, and 725 is the middle of
        // y = 700..750, so both must change along with button_box.
        screen.draw_text(i * 335 - half_w + 175, 725 - half_h, label, colour);
    }
    return true;
}

// "Optionen" lies in the band between the grid and the three buttons, which
// stay where they always were.
void draw_options_button(Game& game) {
    // Measures and draws with the font draw_buttons selected, so it has to run after it.
    auto& screen = game.screen;
    const Box box = button_box(options_button);
    const std::string label = text_string(game, options_label);
    Color colour = game.menu_focus == menu_focus_button(options_button) ? white : grey;
    if (box.contains(game.input.mouse_x(), game.input.mouse_y())) {
        colour = white;
        // The result can be dropped, because choose_button gives false for button 2 alone.
        if (game.menu_button_frames == 1) choose_button(game, options_button);
    }
    screen.draw_box(box.x, box.y, box.w, box.h, colour);
    screen.draw_text(box.x + box.w / 2 - screen.text_width(label) / 2, box.y + box.h / 2 - screen.text_height(label) / 2,
                     label, colour);
}

void draw_title(Game& game) {
    auto& screen = game.screen;
    screen.draw_font(font::title);
    const std::string title = text_string(game, title_text);
    screen.draw_text(platform::screen_width / 2 - screen.text_width(title) / 2, title_y, title, title_colour);
}

// The arrows (or a pad's d-pad) move the focus; Enter or Space chooses it,
// and so does a click that hits nothing else while something has the focus.
// False when "Beenden" ended the program.
bool keyboard_step(Game& game) {
    auto& input = game.input;
    // The first arrow puts the focus on the tile already selected. Without the last test
    // click_tile would take that for a second click and start the game.
    if (move_menu_focus(game) && game.menu_focus < menu_tiles && game.menu_focus != game.menu_tile) {
        click_tile(game, game.menu_focus);  // a tile reached by the arrows is selected, as by a first click
    }
    // The pointer test keeps one click from acting twice: a click inside a tile or button was
    // already handled while that item was drawn.
    const bool chosen = input.key_released(platform::scan::enter) || input.key_released(platform::scan::space) ||
                        (game.menu_button_frames == 1 && game.menu_focus >= 0 && !pointer_on_menu_item(game));
    if (!chosen || game.menu_focus < 0) return true;
    if (game.menu_focus < menu_tiles) {
        click_tile(game, game.menu_focus);
        return true;
    }
    // Focus numbers run on from the tiles to the buttons, so focus 33 is button 2.
    return choose_button(game, game.menu_focus - menu_tiles);
}

}  // namespace

Box tile_box(int tile) {
    const auto [column, row] = tile_cell(tile);
    // Tiles are 100 pixels wide with gaps of 10: tile 0 lies at (20, 10), and tile 30, in column 8
    // of row 4, at (790, 340).
    return Box{column * 110 - 90, row * 110 - 100, 100, 100};
}

std::string tile_label(int tile) {
    std::string label = std::to_string(tile);
    if (label.size() < 2) label.insert(0, 2 - label.size(), '0');
    return label;
}

Box button_box(int button) {
    if (button == options_button) return Box{355, 560, 310, 50};
    return Box{button * 335 + 20, 700, 310, 50};
}

void reload_preview(Game& game) { load_preview(game, game.menu_tile); }

void prepare_menu(Game& game) {
    auto& screen = game.screen;
    screen.draw_font(font::tile);
    // Font and colour have to be the ones the draw functions use at rest, green for the selected
    // tile and grey for the others; a text prepared otherwise would not be the one drawn.
    for (int i = 0; i < menu_tiles; ++i) screen.prepare_text(tile_label(i), game.menu_tile == i ? green : grey);
    screen.draw_font(font::button);
    for (const char* label : button_labels) screen.prepare_text(text_string(game, label), grey);
    screen.prepare_text(text_string(game, options_label), grey);
    screen.draw_font(font::title);
    screen.prepare_text(text_string(game, title_text), title_colour);
    prepare_guidance(game, guidance::menu);
}

void menu_frame(Game& game) {
    auto& screen = game.screen;
    if (!screen.active()) return;
    screen.clear(0);
    game.input.examine_keyboard();
    game.input.examine_mouse();
    // Counts the frames of one press: 1, 2, 3 and so on, then 0 on release. Clicks act only at 1,
    // so holding the button cannot select a tile and then start it in the next frame.
    game.menu_button_frames = game.input.mouse_button(1) ? game.menu_button_frames + 1 : 0;
    if (game.input.key_released(platform::scan::esc)) {
        game.quit = true;
        return;
    }
    screen.sprite_draw(sprite::preview, preview_frame.x, preview_frame.y);

    screen.draw_begin(platform::target_screen);
    draw_crosshair(game);
    screen.draw_mode(platform::mode_outline | platform::mode_transparent_text);
    screen.draw_font(font::tile);
    draw_level_grid(game);
    screen.draw_box(preview_frame.x, preview_frame.y, preview_frame.w, preview_frame.h, white);
    for (int i = 0; i < 3; ++i) {
        const Box b = button_box(i);
        screen.draw_box(b.x, b.y, b.w, b.h, white);
    }
    bool running = draw_buttons(game);
    draw_options_button(game);
    draw_title(game);
    // A click may already have left the menu while the tiles or buttons were drawn; an Enter
    // released in the same frame must not then choose a second item.
    if (running && game.game_state == GameState::Menu) running = keyboard_step(game);
    screen.draw_end();
    draw_guidance_at(game, guidance::menu, guidance_y);
    if (!running) game.quit = true;
}

}  // namespace ombrast

#include "screens/menu.hpp"

#include <array>

#include "platform/base/input.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr Color white = 0xffffff;
constexpr Color grey = 0xaaaaaa;
constexpr Color green = 0xff00;
constexpr Color yellow = 0xffff;
constexpr Color blue = 0xff0000;

constexpr Box preview_frame{800, 10, 200, 200};
constexpr std::array<const char*, 3> button_labels{"Steuerung", "Highscore", "Beenden"};

// Rows 1 and 2 hold 7 tiles, leaving room for the preview; rows 3 and 4 hold 9 and 8.
std::pair<int, int> tile_cell(int tile) {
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
        if (game.menu_tile == i) colour = green;
        screen.draw_box(box.x, box.y, box.w, box.h, colour);
        screen.draw_text(box.x - half_w + 50, box.y - half_h + 50, label, colour);
    }
}

// False when "Beenden" ended the program.
bool draw_buttons(Game& game) {
    auto& screen = game.screen;
    screen.draw_font(font::button);
    for (int i = 0; i < static_cast<int>(button_labels.size()); ++i) {
        const Box box = button_box(i);
        const std::string label = button_labels[static_cast<std::size_t>(i)];
        Color colour = grey;
        if (box.contains(game.input.mouse_x(), game.input.mouse_y())) {
            colour = white;
            if (game.menu_button_frames == 1) {
                if (i < 2) game.sounds.add(Sound::MenuSelect, game.input.mouse_x());
                if (i == 0) game.game_state = GameState::Controls;
                if (i == 1) {
                    game.game_state = GameState::Highscores;
                    game.result_title = "Highscore";
                    game.result_title_color = blue;
                }
                if (i == 2) return false;
            }
        }
        const int half_w = screen.text_width(label) / 2;
        const int half_h = screen.text_height(label) / 2;
        screen.draw_box(box.x, box.y, box.w, box.h, colour);
        screen.draw_text(i * 335 - half_w + 175, 725 - half_h, label, colour);
    }
    return true;
}

}  // namespace

Box tile_box(int tile) {
    const auto [column, row] = tile_cell(tile);
    return Box{column * 110 - 90, row * 110 - 100, 100, 100};
}

std::string tile_label(int tile) {
    std::string label = std::to_string(tile);
    if (label.size() < 2) label.insert(0, 2 - label.size(), '0');
    return label;
}

Box button_box(int button) { return Box{button * 335 + 20, 700, 310, 50}; }

void reload_preview(Game& game) { load_preview(game, game.menu_tile); }

void menu_frame(Game& game) {
    auto& screen = game.screen;
    if (!screen.active()) return;
    screen.clear(0);
    game.input.examine_keyboard();
    game.input.examine_mouse();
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
    const bool running = draw_buttons(game);
    screen.draw_end();
    if (!running) game.quit = true;
}

}  // namespace ombrast

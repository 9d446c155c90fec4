#include "screens/pause_screen.hpp"

#include "screens/guidance.hpp"
#include "state/assets.hpp"
#include "state/language.hpp"

namespace ombrast {
namespace {

constexpr const char* pause_title = "Pause";
constexpr Color title_colour = 0xffffff;
constexpr Color hint_colour = 0xaaaaaa;
constexpr int veil_alpha = 150;   // of 255: the arena keeps about 40% of its brightness
constexpr int veil_side = 8;      // pixels; zoomed over the whole screen
constexpr int hint_gap = 12;      // pixels between "Pause" and the line below it

// A small black texture, stretched over the screen as a translucent quad.
void ensure_veil(Game& game) {
    auto& screen = game.screen;
    if (screen.sprite_exists(sprite::veil)) return;
    screen.sprite_create(sprite::veil, veil_side, veil_side, true);
    screen.sprite_set_colorkey(sprite::veil, platform::magenta);  // black stays opaque
    screen.quad_create(quad::veil, sprite::veil);
    screen.quad_zoom(quad::veil, platform::screen_width, platform::screen_height);
}

void take_picture(Game& game) {
    if (game.frozen_picture) return;
    game.screen.sprite_grab(sprite::frozen_arena, 0, 0, platform::screen_width, platform::screen_height);
    game.frozen_picture = true;
}

// The picture is taken into a sprite of the screen's size made before, which
// a grab of that size fills in place.
void make_picture_room(Game& game) {
    auto& screen = game.screen;
    if (screen.sprite_width(sprite::frozen_arena) == platform::screen_width &&
        screen.sprite_height(sprite::frozen_arena) == platform::screen_height) {
        return;
    }
    screen.sprite_grab(sprite::frozen_arena, 0, 0, platform::screen_width, platform::screen_height);
}

void draw_texts(Game& game) {
    auto& screen = game.screen;
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::title);
    const std::string title = text_string(game, pause_title);
    const std::string hint = text_string(game, guidance::paused);
    const int title_h = screen.text_height(title);
    const int title_y = platform::screen_height / 2 - title_h;
    screen.draw_text(platform::screen_width / 2 - screen.text_width(title) / 2, title_y, title, title_colour);
    screen.draw_font(font::button);
    screen.draw_text(platform::screen_width / 2 - screen.text_width(hint) / 2, title_y + title_h + hint_gap, hint,
                     hint_colour);
    screen.draw_end();
}

}  // namespace

void prepare_pause(Game& game) {
    auto& screen = game.screen;
    ensure_veil(game);
    screen.sprite_make_ready(sprite::veil);
    make_picture_room(game);
    screen.draw_font(font::title);
    screen.prepare_text(text_string(game, pause_title), title_colour);
    screen.draw_font(font::button);
    screen.prepare_text(text_string(game, guidance::paused), hint_colour);
}

void draw_frozen_arena(Game& game) {
    take_picture(game);
    ensure_veil(game);
    auto& screen = game.screen;
    screen.clear(0);
    screen.sprite_draw(sprite::frozen_arena, 0, 0);
    screen.quad_begin();
    screen.quad_draw_alpha(quad::veil, 0, 0, veil_alpha);
    screen.quad_end();
    draw_texts(game);
}

}  // namespace ombrast

// The level banner, the score and life displays and the end of a lost game.
#include "screens/hud.hpp"

#include "state/angles.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr int cell_width = 25, cell_height = 50;  // one digit of a strip
constexpr int slash_cell = 10;                    // "/" in the life strip only

constexpr int banner_width = 150, banner_height = 75;
constexpr int banner_last_frame = 100;  // grows for 100 frames
constexpr int banner_fade_from = 80;    // and fades in the last 20
constexpr Color banner_text_colour = 0xff0000;  // blue

int strip_cell(int sprite, char c) {
    if (c == '/' && sprite == sprite::life_strip) return slash_cell;
    if (c >= '0' && c <= '9') return c - '0';
    return 0;  // no digit (a minus sign, say) shows as 0
}

void render_banner_number(Game& game) {
    auto& screen = game.screen;
    screen.draw_begin(sprite::banner);
    screen.draw_font(font::banner);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_box(0, 0, banner_width, banner_height, banner_key);
    const std::string text = std::to_string(game.level);
    const int half_w = screen.text_width(text) / 2;
    const int half_h = screen.text_height(text) / 2;
    screen.draw_text(75 - half_w, 38 - half_h, text, banner_text_colour);
    screen.draw_end();
    screen.quad_create(quad::banner, sprite::banner);  // the quad carries the new number
}

}  // namespace

void draw_digit_strip(Game& game, int sprite, std::string_view text, int y) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int cell = strip_cell(sprite, text[i]);
        game.screen.sprite_clip(sprite, cell * cell_width, 0, cell_width, cell_height);
        game.screen.sprite_draw_transparent(sprite, static_cast<int>(i) * cell_width, y);
    }
}

std::string life_text(int life) {
    std::string digits = std::to_string(life);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.resize(3);
    return digits + "/100";
}

BannerLook banner_look(int frame) {
    // Single precision throughout, each value rounded to the nearest, ties to even.
    const float f = static_cast<float>(frame) / 100.0f;
    BannerLook look{};
    look.width = nearest(150.0f * f);
    look.height = nearest(75.0f * f);
    look.x = nearest(512.0f - 75.0f * f);
    look.y = nearest(384.0f - 38.0f * f);
    look.alpha = 255;
    if (frame > banner_fade_from) look.alpha = 255 - (frame - banner_fade_from) * 255 / 20;
    return look;
}

void level_banner_step(Game& game) {
    if (game.banner_level == game.level) return;
    if (game.banner_frame == 0) {
        render_banner_number(game);
        // A won game goes on to its fanfare, not to one more banner.
        if (game.game_state == GameState::Playing) game.sounds.add(Sound::WaveBanner, 512);
    }
    const BannerLook look = banner_look(game.banner_frame);
    game.screen.quad_zoom(quad::banner, look.width, look.height);
    game.screen.quad_draw_alpha(quad::banner, look.x, look.y, look.alpha);
    game.banner_frame += 1;
    if (game.banner_frame > banner_last_frame) {
        game.banner_frame = 0;
        game.banner_level = game.level;
    }
}

void score_and_life_step(Game& game) {
    draw_digit_strip(game, sprite::score_strip, std::to_string(game.score), 60);
    draw_digit_strip(game, sprite::life_strip, life_text(game.life), 5);
}

void game_over_test(Game& game) {
    if (game.life >= 0) return;  // 0 still lives
    game.result_title = "Game Over";
    game.result_title_color = 0xff;  // red
    game.sounds.add(Sound::GameOver, game.input.mouse_x());
    game.game_state = GameState::Highscores;
}

}  // namespace ombrast

/*
 * Sets up the screen once, and a game's state as often as a game is made. startup fixes title,
 * icon and frame rate, loads the fonts and then the images, and ends in start_state. That last
 * step loads no font or image itself, so a Watch calls it alone for its second Game on the
 * player's screen.
 */
#include "app/startup.hpp"

#include <array>

#include "screens/key_maps.hpp"
#include "state/angles.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr int frame_rate = 60;
constexpr int banner_width = 150;
constexpr int banner_height = 75;

struct FontSpec {
    int id;
    const char* face;
    int size;
};

// Loaded in this order.
constexpr std::array<FontSpec, 7> fonts{{
    {font::tile, "Courier New", 20},
    {font::banner, "Arial", 50},
    {font::button, "Arial", 25},
    {font::help, "Arial", 30},
    {font::score_list, "Courier New", 50},
    {font::title, "Arial", 70},
    {font::guidance, "Arial", 20},
}};

void load_images(Game& game) {
    auto& screen = game.screen;
    screen.sprite_set_colorkey(-1, platform::magenta);
    for (int n = 1; n <= 33; ++n) {
        // A sprite and its quad share one number, and an image that fails to load gets no quad.
        if (screen.sprite_load(n, game.files.resolve(sprite_file(n)).string(), true)) {
            screen.quad_create(n, n);
        }
    }
    // These three get no quad, whether they load or not.
    for (int n : {sprite::score_strip, sprite::life_strip, sprite::boss}) {
        screen.sprite_load(n, game.files.resolve(sprite_file(n)).string(), false);
    }
    screen.sprite_create(sprite::banner, banner_width, banner_height, true);
    // The banner is created here, not loaded, and has a key of its own.
    screen.sprite_set_colorkey(sprite::banner, banner_key);
}

}  // namespace

void startup(Game& game) {
    game.screen.set_title("Ombrast");
    game.screen.set_icon(game.files.resolve("Icon.png").string());
    game.screen.set_frame_rate(frame_rate);
    for (const FontSpec& f : fonts) {
        game.screen.font_load(f.id, f.face, f.size);
    }
    load_images(game);
    start_state(game);
}

void start_state(Game& game) {
    game.score = 0;
    game.life = 100;
    load_key_maps(game);
    angle_tables();
    game.entities.clear();
    game.shots.clear();
    game.particles.clear();
    game.highscores = {};
    game.level = 0;
    game.game_state = GameState::Menu;
}

void shutdown(Game& game) { game.screen.free_quads(); }

}  // namespace ombrast

#include "app/main_loop.hpp"

#include "app/input_script.hpp"
#include "app/playing.hpp"
#include "screens/controls_screen.hpp"
#include "screens/highscore_table.hpp"
#include "screens/menu.hpp"
#include "screens/options_screen.hpp"
#include "screens/pause_screen.hpp"
#include "state/assets.hpp"

namespace ombrast {

void new_game_reset(Game& game) {
    game.held_ball = nullptr;
    game.boss_active = 0;
    game.boss_hp = 0;
    game.life = 100;
    game.score = 0;
    game.entities.clear();
    game.particles.clear();
    game.shots.clear();
    game.banner_frame = 0;
    game.paused = false;  // a game left paused with Esc does not start the next one paused
    game.frozen_picture = false;
}

void enter_state(Game& game) {
    switch (game.game_state) {
    case GameState::Menu:
        // The endless tile is selected on entry; its preview has no fallback.
        game.screen.sprite_load(sprite::preview, game.files.resolve("lvl/00.png").string(), false);
        game.menu_tile = 0;
        game.menu_focus = -1;
        game.banner_level = game.level;
        // On every entry, so that a language chosen in the options since is
        // ready too: the menu's first frame and a game's first pause then
        // render nothing.
        prepare_menu(game);
        prepare_pause(game);
        break;
    case GameState::Playing:
        new_game_reset(game);
        break;
    case GameState::Highscores:
        // Reads prev_game_state to know whether a game's score is to be named.
        enter_highscores(game);
        break;
    case GameState::Controls:
    case GameState::Options:
        break;
    }
    game.prev_game_state = game.game_state;
    game.running_state = game.game_state;
    game.state_entered = true;
}

namespace {

// Counts the menu's untouched frames: the pointer still, nothing held. The
// frame that ends a long rest hides what it pressed from the game.
void note_rest(Game& game, const platform::InputFrame& input) {
    const bool untouched = input == game.rest_previous && input.buttons == 0 && input.keys.none();
    if (game.game_state == GameState::Menu && untouched) {
        if (game.menu_idle_frames < demo_after_frames) ++game.menu_idle_frames;
    } else {
        if (demo_due(game)) {
            game.rest_swallowed.buttons = input.buttons;
            game.rest_swallowed.keys = input.keys;
        }
        game.menu_idle_frames = 0;
    }
    game.rest_previous = input;
    game.rest_swallowed.buttons &= input.buttons;  // a button let go may act again
    game.rest_swallowed.keys &= input.keys;
}

}  // namespace

bool demo_due(const Game& game) {
    return game.game_state == GameState::Menu && game.menu_idle_frames >= demo_after_frames;
}

platform::InputFrame fed_input(const Game& game, const platform::InputFrame& input) {
    platform::InputFrame fed = input;
    fed.buttons = static_cast<std::uint8_t>(fed.buttons & ~game.rest_swallowed.buttons);
    fed.keys &= ~game.rest_swallowed.keys;
    return fed;
}

FrameResult run_frame(Game& game) {
    const FrameResult result = run_pass(game);
    if (result == FrameResult::Continue) game.screen.flip();
    return result;
}

FrameResult run_pass(Game& game) {
    game.sounds.clear();
    // A frame loop ends only after a flip, so a state set during a frame starts
    // with the next pass; when it was set twice, the last value counts.
    if (!game.state_entered || game.game_state != game.running_state) {
        enter_state(game);
    }
    switch (game.running_state) {
    case GameState::Menu:
        menu_frame(game);
        if (game.quit) return FrameResult::Quit;
        break;
    case GameState::Playing:
        playing_frame(game);
        break;
    case GameState::Highscores:
        if (game.watch_row >= 0) {
            watching_frame(game);  // the table stands still while its run plays
        } else {
            highscores_frame(game);
        }
        break;
    case GameState::Controls:
        controls_frame(game);
        break;
    case GameState::Options:
        options_frame(game);
        break;
    }
    return FrameResult::Continue;
}

FrameResult run_frame(Game& game, platform::InputFrame& input) {
    const FrameResult result = run_pass(game, input);
    if (result == FrameResult::Continue) game.screen.flip();
    return result;
}

FrameResult run_pass(Game& game, platform::InputFrame& input) {
    normalise_input(input);
    note_rest(game, input);
    game.input.feed(fed_input(game, input));
    return run_pass(game);
}

}  // namespace ombrast

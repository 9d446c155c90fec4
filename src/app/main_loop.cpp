#include "app/main_loop.hpp"

#include "app/input_script.hpp"
#include "app/playing.hpp"
#include "screens/controls_screen.hpp"
#include "screens/highscore_table.hpp"
#include "screens/menu.hpp"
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
        game.banner_level = game.level;
        break;
    case GameState::Playing:
        new_game_reset(game);
        break;
    case GameState::Highscores:
        // Reads prev_game_state to know whether a game's score is to be named.
        enter_highscores(game);
        break;
    case GameState::Controls:
        break;
    }
    game.prev_game_state = game.game_state;
    game.running_state = game.game_state;
    game.state_entered = true;
}

FrameResult run_frame(Game& game) {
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
        highscores_frame(game);
        break;
    case GameState::Controls:
        controls_frame(game);
        break;
    }
    game.screen.flip();
    return FrameResult::Continue;
}

FrameResult run_frame(Game& game, platform::InputFrame& input) {
    normalise_input(input);
    game.input.feed(input);
    return run_frame(game);
}

}  // namespace ombrast

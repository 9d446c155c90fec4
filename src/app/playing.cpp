#include "app/playing.hpp"

#include "enemies/entity_update.hpp"
#include "levels/boss.hpp"
#include "levels/waves.hpp"
#include "platform/base/input.hpp"
#include "screens/hud.hpp"
#include "screens/pause_screen.hpp"
#include "screens/screenshot.hpp"
#include "weapons/particles.hpp"
#include "weapons/player.hpp"
#include "weapons/shots.hpp"

namespace ombrast {
namespace {

void frame_start(Game& game) {
    game.screen.clear(0);
    game.input.examine_mouse();
    game.input.examine_keyboard();
    if (game.input.key_released(platform::scan::esc)) {
        game.game_state = GameState::Menu;  // the frame is still completed; the score is dropped
    }
    if (game.input.key_released(platform::scan::p)) game.paused = true;  // from the next frame on
    if (game.input.mouse_button(1)) {
        ++game.mouse_button_frames;
    } else {
        game.mouse_button_frames = 0;
        game.held_ball = nullptr;  // releasing the button lets the ball go
    }
}

// A paused frame reads the keys only: nothing moves, no wave comes, the
// button counter and the held ball stay as they were.
void paused_frame(Game& game) {
    game.input.examine_keyboard();
    if (game.input.key_released(platform::scan::esc)) game.game_state = GameState::Menu;
    if (game.input.key_released(platform::scan::p)) {
        game.paused = false;
        // A button pressed during the pause went down in no running frame, so
        // it makes no ball; one held through the pause goes on holding its ball.
        game.input.examine_mouse();
        if (game.input.mouse_button(1) && game.mouse_button_frames == 0) game.mouse_button_frames = 1;
    }
    draw_frozen_arena(game);
    screenshot_step(game);
}

}  // namespace

void playing_frame(Game& game) {
    if (!game.screen.active()) {  // nothing moves while the game is in the background
        draw_frozen_arena(game);
        return;
    }
    if (game.paused) {
        paused_frame(game);
        return;
    }
    game.frozen_picture = false;  // the next pause takes a fresh picture

    check_wave(game);
    frame_start(game);

    // Drawn in this order: the boss lies under everything, the shots over the enemies.
    game.screen.quad_begin();
    update_boss(game);
    update_entities(game);
    draw_player(game);
    update_particles(game);
    update_shots(game);
    level_banner_step(game);
    game.screen.quad_end();

    draw_range_circle(game);
    score_and_life_step(game);
    energy_ball_control(game);
    game_over_test(game);
    screenshot_step(game);
}

}  // namespace ombrast

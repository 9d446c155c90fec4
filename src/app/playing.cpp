#include "app/playing.hpp"

#include "enemies/entity_update.hpp"
#include "levels/boss.hpp"
#include "levels/waves.hpp"
#include "platform/input.hpp"
#include "screens/hud.hpp"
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
    if (game.input.mouse_button(1)) {
        ++game.mouse_button_frames;
    } else {
        game.mouse_button_frames = 0;
        game.held_ball = nullptr;  // releasing the button lets the ball go
    }
}

}  // namespace

void playing_frame(Game& game) {
    if (!game.screen.active()) return;  // nothing moves while the game is in the background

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

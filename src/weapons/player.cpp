// The player figure at the mouse, its range circle and the energy-ball control.
#include "weapons/player.hpp"

#include "state/angles.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr int player_half = 25;              // 50x50 figure centred on the mouse
constexpr Color range_circle_colour = 0xff0000;  // blue

}  // namespace

void draw_player(Game& game) {
    game.screen.quad_rotate(quad::player, 1, true);  // a full turn every 360 frames
    game.screen.quad_draw(quad::player, game.input.mouse_x() - player_half, game.input.mouse_y() - player_half);
}

void draw_range_circle(Game& game) {
    game.screen.draw_begin(platform::target_screen);
    game.screen.draw_mode(platform::mode_outline);
    game.screen.draw_circle(game.input.mouse_x(), game.input.mouse_y(), break_away_range, range_circle_colour);
    game.screen.draw_end();
}

void energy_ball_control(Game& game) {
    const int mx = game.input.mouse_x();
    const int my = game.input.mouse_y();
    // A ball is made only in the frame the button goes down.
    if (game.mouse_button_frames == 1) {
        Shot& ball = game.shots.add();
        ball.x = mx;
        ball.y = my;
        ball.friendly = 1;
        ball.kind = ShotKind::EnergyBall;
        game.held_ball = &ball;
        game.sounds.add(Sound::BallCreate, mx);
    }
    if (!game.input.mouse_button(1) || game.held_ball == nullptr) return;
    Shot& ball = *game.held_ball;
    // Pulled one pixel per frame per frame towards the player.
    const double dx = ball.x - mx;
    const double dy = ball.y - my;
    const int d = nearest(distance(ball.x, ball.y, mx, my));
    if (d != 0) {
        ball.vx -= dx / d;
        ball.vy -= dy / d;
    }
    if (d > break_away_range) game.held_ball = nullptr;  // breaks away with its velocity
}

}  // namespace ombrast

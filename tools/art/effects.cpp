// Sparks, shots, the player figure and his energy ball.
#include <cmath>

#include "art.hpp"

namespace ombrast::art {
namespace {

// Sparks are drawn by their top-left corner, so they are kept small: 10x10.
constexpr int spark_size = 10;
// Shots are centred by a 7-pixel offset: 14x14.
constexpr int shot_size = 14;
constexpr int player_size = 50;

platform::Image spark(Rgb c) {
    Canvas k(spark_size, spark_size);
    const Vec2 m = k.centre();
    k.glow(circle(m, 1.0f), c, 2.4f, 0.75f);
    k.fill(circle(m, 2.2f), mix(c, white, 0.25f));
    k.fill(circle(m, 1.1f), mix(c, white, 0.8f));
    k.fade_outside_circle(spark_size * 0.5f, 1.5f);
    // The fade leaves at most 2 % alpha in the outermost ring, which never
    // shows; left empty, each of the tens of thousands of sparks a frame
    // blends eight rows of eight pixels or fewer instead of ten of ten.
    k.clear_border(1);
    return k.to_image();
}

// A glowing ball: halo, body in the shot's colour, white-hot centre.
Canvas ball(Rgb c, float body) {
    Canvas k(shot_size, shot_size);
    const Vec2 m = k.centre();
    k.glow(circle(m, body), c, 1.6f, 0.7f);
    k.fill(circle(m, body), radial(m, body, mix(c, white, 0.55f), c));
    k.fill(circle(m, body * 0.42f), mix(c, white, 0.9f));
    return k;
}

platform::Image energy_ball() {
    Canvas k = ball(colour::player, 4.9f);
    const Vec2 m = k.centre();
    k.add(ring(m, 5.1f, 0.9f), mix(colour::player, white, 0.5f), 0.6f);
    k.fade_outside_circle(7.0f, 1.2f);
    return k.to_image();
}

platform::Image enemy_ball() {
    Canvas k = ball(colour::spark_red, 4.7f);
    k.fade_outside_circle(7.0f, 1.2f);
    return k.to_image();
}

// The beamer's ball: green with a dark ring, so it reads as another weapon.
platform::Image green_ball() {
    Canvas k = ball(colour::spark_green, 4.9f);
    const Vec2 m = k.centre();
    k.fill(ring(m, 3.3f, 0.9f), scale(colour::spark_green, 0.45f));
    k.fill(circle(m, 1.5f), mix(colour::spark_green, white, 0.9f));
    k.fade_outside_circle(7.0f, 1.2f);
    return k.to_image();
}

// The laser runs along the image's vertical axis: the game turns it to the
// shot's angle, 0 pointing up. Bright head at the top, fading tail below.
platform::Image laser() {
    Canvas k(shot_size, shot_size);
    const Vec2 m = k.centre();
    const Vec2 head{m.x, 1.8f};
    const Vec2 tail{m.x, 12.2f};
    const Rgb c = colour::spark_yellow;
    k.glow(segment(head, tail, 1.6f), c, 1.8f, 0.6f);
    k.fill(segment(head, tail, 3.2f), linear(head, tail, mix(c, white, 0.35f), scale(c, 0.75f)));
    k.fill(segment(head, {m.x, 8.0f}, 1.3f), mix(c, white, 0.85f));
    k.fade_outside_circle(7.0f, 1.0f);
    return k.to_image();
}

// The homing missile is drawn unturned: a four-pointed yellow star that reads
// in every direction of flight.
platform::Image homing() {
    Canvas k(shot_size, shot_size);
    const Vec2 m = k.centre();
    const Rgb c = rgb(0xffc21a);
    std::vector<Vec2> star;
    for (int i = 0; i < 8; ++i) star.push_back(polar(m, i % 2 == 0 ? 6.0f : 2.2f, 45.0f * i));
    const Sdf shape = polygon(star);
    k.glow(shape, c, 1.6f, 0.55f);
    k.fill(shape, radial(m, 6.0f, mix(c, white, 0.6f), scale(c, 0.9f)));
    k.fill(circle(m, 1.7f), white);
    k.fade_outside_circle(7.0f, 1.0f);
    return k.to_image();
}

// The player: a blue four-pointed star around a hot core; the game spins it
// one degree per frame.
platform::Image player() {
    Canvas k(player_size, player_size);
    const Vec2 m = k.centre();
    const Rgb c = colour::player;
    std::vector<Vec2> star;
    for (int i = 0; i < 8; ++i) star.push_back(polar(m, i % 2 == 0 ? 19.5f : 7.5f, 45.0f * i));
    const Sdf body = polygon(star);
    k.glow(body, c, 3.0f, 0.45f);
    k.fill(body, radial(m, 19.0f, rgb(0x12408a), rgb(0x071a3c)), 0.95f);
    k.fill(outline(body, 2.2f), c);
    k.fill(outline(body, 0.8f), mix(c, white, 0.6f));
    // Inner swirl: four short arcs that show the spin.
    for (int i = 0; i < 4; ++i) {
        k.fill(arc(m, 11.0f, 90.0f * i + 15.0f, 90.0f * i + 60.0f, 1.6f), mix(c, white, 0.3f));
    }
    k.glow(circle(m, 3.5f), mix(c, white, 0.4f), 2.5f, 0.7f);
    k.fill(circle(m, 4.6f), mix(c, white, 0.55f));
    k.fill(circle(m, 2.6f), white);
    k.fade_outside_circle(player_size * 0.5f, 2.0f);
    return k.to_image();
}

}  // namespace

void draw_effects(std::vector<ArtFile>& out) {
    out.push_back({"P_Blue.png", spark(colour::spark_blue)});
    out.push_back({"P_red.png", spark(colour::spark_red)});
    out.push_back({"P_yellow.png", spark(colour::spark_yellow)});
    out.push_back({"P_White.png", spark(rgb(0xf4f8ff))});
    out.push_back({"P_Green.png", spark(colour::spark_green)});
    out.push_back({"Player.png", player()});
    out.push_back({"Attack.png", energy_ball()});
    out.push_back({"EBall.png", enemy_ball()});
    out.push_back({"GBall.png", green_ball()});
    out.push_back({"LaserY.png", laser()});
    out.push_back({"YFollow.png", homing()});
}

}  // namespace ombrast::art

// The game's icon: the player's figure on a dark disc, for the desktop and the
// window. Outside the disc the icon is transparent, so docks and panels of any
// colour show a round badge, not a black square.
#include "art.hpp"

namespace ombrast::art {

// The figure of Player.png, drawn afresh at the icon's size so that small icons
// stay sharp: every length is in units of size / 44, which makes the star
// nearly fill the square. A faint ring recalls the ball's range circle.
platform::Image app_icon(int size) {
    Canvas k(size, size);
    const Vec2 m = k.centre();
    const float u = static_cast<float>(size) / 44.0f;
    const Rgb c = colour::player;

    k.fill(circle(m, 21.4f * u), rgb(0x050b1a));
    k.fill(ring(m, 20.6f * u, 0.5f * u), scale(c, 0.45f));
    std::vector<Vec2> star;
    for (int i = 0; i < 8; ++i) star.push_back(polar(m, (i % 2 == 0 ? 19.0f : 7.3f) * u, 45.0f * i));
    const Sdf body = polygon(star);
    k.glow(body, c, 3.0f * u, 0.5f);
    k.fill(body, radial(m, 19.0f * u, rgb(0x12408a), rgb(0x071a3c)), 0.95f);
    k.fill(outline(body, 2.2f * u), c);
    k.fill(outline(body, 0.8f * u), mix(c, white, 0.6f));
    for (int i = 0; i < 4; ++i) {
        k.fill(arc(m, 10.7f * u, 90.0f * i + 15.0f, 90.0f * i + 60.0f, 1.6f * u), mix(c, white, 0.3f));
    }
    k.glow(circle(m, 3.4f * u), mix(c, white, 0.4f), 2.5f * u, 0.7f);
    k.fill(circle(m, 4.5f * u), mix(c, white, 0.55f));
    k.fill(circle(m, 2.5f * u), white);
    return k.to_image();
}

}  // namespace ombrast::art

#pragma once
// Number of every sprite, quad and font the game uses, and the image file of
// each sprite.

#include "state/game.hpp"

namespace ombrast {

namespace sprite {
constexpr int player = 6;
constexpr int energy_ball = 7;
constexpr int score_strip = 34;
constexpr int life_strip = 35;
constexpr int banner = 36;
constexpr int preview = 37;
constexpr int screenshot = 38;
constexpr int boss = 39;
constexpr int frozen_arena = 40;  // the last arena picture, shown dimmed while paused
constexpr int veil = 41;          // black, laid translucent over the frozen arena
constexpr int watched_end = 42;   // the last picture of a watched run, held until Esc
}  // namespace sprite
namespace quad {
constexpr int player = 6;
constexpr int energy_ball = 7;
constexpr int eball = 8;
constexpr int gball = 9;
constexpr int laser = 10;
constexpr int homing = 11;
constexpr int shield = 33;
constexpr int banner = 36;
constexpr int veil = 41;
}  // namespace quad
namespace font {
constexpr int banner = 0;     // "Arial" 50
constexpr int tile = 1;       // "Courier New" 20
constexpr int button = 2;     // "Arial" 25
constexpr int help = 3;       // "Arial" 30
constexpr int score_list = 4; // "Courier New" 50
constexpr int title = 5;      // "Arial" 70
constexpr int guidance = 6;   // "Arial" 20: the small how-to-leave lines
}  // namespace font

constexpr Color banner_key = 0xfe0000;

// Image file of each sprite 1..39; empty where the sprite is made at run time.
const char* sprite_file(int sprite);

}  // namespace ombrast

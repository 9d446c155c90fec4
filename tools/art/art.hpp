#pragma once
// The game's art, drawn from code. Every image is a function of nothing, so
// each build draws the same pixels.
//
// Look: neon on black. Bodies are dark, nearly opaque shells with a bright
// outline in the kind's colour, a whitish hot core line and a soft halo that
// fades out before the image edge (turned images must not show their square).

#include <string>
#include <vector>

#include "platform/files/image.hpp"
#include "raster/raster.hpp"

namespace ombrast::art {

struct ArtFile {
    std::string name;       // file name below Data/, case as the game loads it
    platform::Image image;
    bool keyed = false;     // drawn with the magenta colour key (plain sprites)
};

// Colours of the game, in 0xRRGGBB notation.
namespace colour {
inline const Rgb player = rgb(0x2f8dff);
inline const Rgb spark_blue = rgb(0x3d8bff);
inline const Rgb spark_red = rgb(0xff3a2a);
inline const Rgb spark_yellow = rgb(0xffd21c);
inline const Rgb spark_white = rgb(0xffffff);
inline const Rgb spark_green = rgb(0x3dff55);
inline const Rgb disc = rgb(0xff8a1a);
inline const Rgb drone = rgb(0x2fd6ff);
inline const Rgb drone_angry = rgb(0xff3322);
inline const Rgb mg_bot = rgb(0xffd000);
inline const Rgb snake = rgb(0xa8ff2a);
inline const Rgb beamer = rgb(0xa65cff);
inline const Rgb beamer2 = rgb(0xff4fb8);
inline const Rgb hunter = rgb(0x36ff70);
inline const Rgb shooter = rgb(0xff2d5f);
inline const Rgb twin = rgb(0x14eed0);
inline const Rgb battlebot = rgb(0xdfe8f4);
inline const Rgb battlebot_accent = rgb(0xff8a1a);
inline const Rgb shield = rgb(0x8fdcff);
inline const Rgb boss = rgb(0xff2a3a);
inline const Rgb boss_gold = rgb(0xffb42a);
}  // namespace colour

// A dark, nearly opaque shell of a body in the kind's colour.
Rgb shell_of(Rgb c);

// Shots, sparks, the player and his energy ball.
void draw_effects(std::vector<ArtFile>& out);
// The eleven enemy kinds, their hit flashes and the battlebot's shield.
void draw_enemies(std::vector<ArtFile>& out);
// The digit strips, the boss and the "no preview" picture.
void draw_hud_and_boss(std::vector<ArtFile>& out);

// Every image of the game, in a fixed order.
std::vector<ArtFile> draw_all_art();

// The digit-strip look, shared with the preview placeholders.
void draw_digit(Canvas& canvas, char ch, Vec2 origin, Vec2 size, Rgb colour, float thickness);

// The game's icon, size x size pixels, opaque.
platform::Image app_icon(int size);

// "No preview": the picture for a level tile without a preview image.
platform::Image no_preview_picture();

}  // namespace ombrast::art

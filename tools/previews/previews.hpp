#pragma once
// Level previews: each menu tile's first wave, spawned and drawn by the game
// itself on a headless screen, reduced to the 200x200 preview frame.

#include <filesystem>
#include <optional>

#include "platform/files/image.hpp"
#include "platform/facade/screen.hpp"

namespace ombrast::previews {

constexpr int preview_size = 200;
constexpr int tile_count = 31;  // "00" (endless) to "30" (the boss)

// An area of the arena in screen pixels; it may reach beyond the screen where
// a wave starts outside it (snakes crawl in from above and below).
struct View {
    int x0 = 0, y0 = 0, x1 = platform::screen_width, y1 = platform::screen_height;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

// A picture of the area at full size, with the view it shows.
struct WaveShot {
    platform::Image pixels;
    View view;
};

// Renders the first wave of a tile with the game's own spawn and draw code;
// nothing when the wave brings no enemy and no boss (its code not written yet).
// The screen's images must have been loaded by the game's start-up.
std::optional<WaveShot> render_tile(platform::Screen& screen, const std::filesystem::path& data_dir, int tile);

// Loads the game's images into the screen, as the game does at start-up.
void load_game_images(platform::Screen& screen, const std::filesystem::path& data_dir);

// The shot reduced and letterboxed into the preview frame, with the arena's
// border drawn; tile 0 gets the endless sign.
platform::Image compose_preview(const WaveShot& shot, int tile);

// A clear stand-in that shows the tile number, for a tile without a wave.
platform::Image placeholder_preview(int tile);

}  // namespace ombrast::previews

#include "screens/screenshot.hpp"

#include <cstdio>

#include "platform/base/input.hpp"
#include "state/assets.hpp"

namespace ombrast {

// The numbers are probed from 0 on every shot and never stored, so a gap left
// by a deleted file is filled first. A missing, empty or directory entry is free.
std::string next_screenshot_name(const platform::Files& files) {
    for (int n = 0;; ++n) {
        std::string name = "Screens\\Screen_" + std::to_string(n) + ".png";
        if (files.file_size(name) <= 0) return name;
    }
}

// The folder "Screens" is never created here: without it the save fails with
// one line on stderr and the game goes on. Nothing shows on screen; a player
// who started the game from a terminal finds the path of each saved shot on
// stdout.
void screenshot_step(Game& game) {
    if (!game.save_screenshots || !game.input.key_released(platform::scan::f12)) return;
    if (!game.player_files_problem.empty()) {
        std::fprintf(stderr, "ombrast: the screenshot was not saved: %s\n", game.player_files_problem.c_str());
        return;
    }
    game.screen.sprite_grab(sprite::screenshot, 0, 0, platform::screen_width, platform::screen_height);
    const std::string name = next_screenshot_name(game.player_files);
    const std::string path = game.player_files.resolve(name).string();
    if (!game.screen.sprite_save(sprite::screenshot, path)) {
        std::fprintf(stderr, "ombrast: %s: the screenshot was not saved\n", path.c_str());
        return;
    }
    if (game.tell_screenshots) {
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    }
    game.sounds.add(Sound::Screenshot, 512);  // the shutter is heard only when the picture was saved
}

}  // namespace ombrast

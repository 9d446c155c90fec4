#include "screens/screenshot.hpp"

#include <cstdio>

#include "platform/base/input.hpp"
#include "platform/files/image.hpp"
#include "platform/files/new_file.hpp"
#include "platform/files/printable.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr const char* folder = "Screens";
constexpr const char* prefix = "Screen_";
constexpr const char* suffix = ".png";
// Names taken by something else (a directory, a link) are stepped over; this
// many in a row mean something is wrong with the folder.
constexpr int max_taken_in_a_row = 10000;

std::int64_t first_free_number(const platform::Files& files) {
    const auto highest = platform::highest_number_in(files.resolve(folder), prefix, suffix);
    return highest ? static_cast<std::int64_t>(*highest) + 1 : 0;
}

std::string shot_name(std::int64_t n) { return std::string(folder) + "\\" + prefix + std::to_string(n) + suffix; }

void say_not_saved(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "ombrast: %s: the screenshot was not saved: %s\n", platform::printable(path).c_str(),
                 why.c_str());
}

}  // namespace

std::string next_screenshot_name(const platform::Files& files) { return shot_name(first_free_number(files)); }

std::string save_screenshot_file(const platform::Files& files, std::int64_t& next, std::string_view png) {
    if (next < 0) next = first_free_number(files);
    for (int taken = 0; taken < max_taken_in_a_row; ++taken) {
        const std::string path = files.resolve(shot_name(next)).string();
        std::string error;
        switch (platform::create_new_file(path, png, error)) {
            case platform::NewFile::Taken: ++next; continue;
            case platform::NewFile::Failed: say_not_saved(path, error); return {};
            case platform::NewFile::Created: ++next; return path;
        }
    }
    say_not_saved(files.resolve(folder).string(), "every number tried is taken");
    return {};
}

// Nothing shows on screen; a player who started the game from a terminal
// finds the path of each saved shot on stdout, and the reason for a failed
// one on stderr. A replay takes no shots unless asked to.
void screenshot_step(Game& game) {
    if (!game.input.key_released(platform::scan::f12) || !game.save_screenshots) return;
    if (!game.player_files_problem.empty()) {
        std::fprintf(stderr, "ombrast: the screenshot was not saved: %s\n", game.player_files_problem.c_str());
        return;
    }
    game.screen.sprite_grab(sprite::screenshot, 0, 0, platform::screen_width, platform::screen_height);
    const platform::Image* image = game.screen.sprite_image(sprite::screenshot);
    const auto png = image != nullptr ? platform::png_encode(*image, true) : std::nullopt;
    if (!png) {
        say_not_saved(game.player_files.resolve(shot_name(game.next_screenshot < 0 ? 0 : game.next_screenshot)).string(),
                      "the picture could not be encoded");
        return;
    }
    const std::string path = save_screenshot_file(
        game.player_files, game.next_screenshot, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (path.empty()) return;
    if (game.tell_screenshots) {
        std::printf("%s\n", platform::printable(path).c_str());
        std::fflush(stdout);
    }
    game.sounds.add(Sound::Screenshot, 512);  // the shutter is heard only when the picture was saved
}

}  // namespace ombrast

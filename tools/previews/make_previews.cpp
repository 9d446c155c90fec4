// make_previews <Data dir>: the level previews lvl/00.png to lvl/30.png, each
// the tile's first wave as the game spawns and draws it. Runs after make_art,
// whose images it draws with. A tile whose wave brings nothing yet, or a
// machine without a usable headless screen, gets a placeholder with the tile
// number, so the menu always finds a preview.
#include <cstdio>
#include <filesystem>
#include <string>

#include "previews.hpp"
#include "platform/backend_choice.hpp"

namespace {

std::string preview_path(const std::filesystem::path& data_dir, int tile) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d.png", tile);
    return (data_dir / "lvl" / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ombrast;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_previews <Data dir>\n");
        return 2;
    }
    const std::filesystem::path data_dir = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(data_dir / "lvl", ignored);

    std::string error;
    auto screen = platform::open_screen(platform::DisplayOptions{.headless = true, .windowed = false}, error);
    if (!screen) std::fprintf(stderr, "make_previews: no headless screen (%s); writing placeholders\n", error.c_str());
    else previews::load_game_images(*screen, data_dir);

    int failures = 0;
    for (int tile = 0; tile < previews::tile_count; ++tile) {
        std::optional<previews::WaveShot> shot;
        if (screen) shot = previews::render_tile(*screen, data_dir, tile);
        const platform::Image image = shot ? previews::compose_preview(*shot, tile) : previews::placeholder_preview(tile);
        const std::string path = preview_path(data_dir, tile);
        if (!platform::png_save(path, image, true)) {
            std::fprintf(stderr, "make_previews: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

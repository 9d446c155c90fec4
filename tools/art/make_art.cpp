// make_art <Data dir>: draws every image of the game into the data directory.
// make_art --icons <dir>: the desktop icons, <dir>/<size>.png.
// The window's icons go into the data directory: Icon.png (256 pixels) and
// Icon_<size>.png for every smaller size, all for the window's _NET_WM_ICON.
// make_art --sheet <file.png> | --scene <file.png>: pictures to look at the art.
#include <cstdio>
#include <filesystem>
#include <string>

#include "art.hpp"
#include "sheet.hpp"

namespace {

// The sizes of the desktop icons and of the window's; Icon.png is the largest.
constexpr int icon_sizes[] = {16, 32, 48, 64, 128, 256};
constexpr int window_icon_size = 256;

bool save(const std::filesystem::path& path, const ombrast::platform::Image& image) {
    if (ombrast::platform::png_save(path.string(), image)) return true;
    std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
    return false;
}

int write_icons(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    int failures = 0;
    for (int size : icon_sizes) {
        if (!save(dir / (std::to_string(size) + ".png"), ombrast::art::app_icon(size))) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

int write_all(const std::filesystem::path& data_dir) {
    std::error_code error;
    std::filesystem::create_directories(data_dir / "lvl", error);
    std::filesystem::create_directories(data_dir / "Screens", error);
    int failures = 0;
    for (const ombrast::art::ArtFile& f : ombrast::art::draw_all_art()) {
        if (!save(data_dir / f.name, f.image)) ++failures;
    }
    for (int size : icon_sizes) {
        const std::string name = size == window_icon_size ? "Icon.png" : "Icon_" + std::to_string(size) + ".png";
        if (!save(data_dir / name, ombrast::art::app_icon(size))) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

int write_picture(const std::string& option, const std::string& path) {
    const auto art = ombrast::art::draw_all_art();
    const auto image = option == "--sheet" ? ombrast::art::contact_sheet(art) : ombrast::art::mock_scene(art);
    if (!ombrast::platform::png_save(path, image)) {
        std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::string(argv[1]) == "--sheet" || std::string(argv[1]) == "--scene")) {
        return write_picture(argv[1], argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "--icons") return write_icons(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_art <Data dir> | --icons <dir> | --sheet <file.png> | --scene <file.png>\n");
        return 2;
    }
    return write_all(argv[1]);
}

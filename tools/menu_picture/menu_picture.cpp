// The menu as the desktop composes it headless, for the browser suite to
// compare the page's canvas with: the game started on DATA_DIR, the pointer
// resting at (X, Y) for FRAMES frames, then the frame written three ways.
//
//   menu_picture DATA_DIR OUT_DIR [FRAMES [X Y]]      (defaults: 30 frames at 512 384)
//
//   OUT_DIR/menu.png        the frame, to look at
//   OUT_DIR/menu.rgba       the same pixels raw, 1024x768 x R, G, B, A
//   OUT_DIR/menu_texts.txt  one "x y w h" line per text the last frame drew,
//                           where it landed (the rasterisers of the desktop
//                           and the browser draw glyphs differently)

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/headless_run.hpp"
#include "platform/drawing/draw_list.hpp"
#include "platform/facade/screen_internal.hpp"

namespace fs = std::filesystem;
using namespace ombrast;

namespace {

bool whole_number(std::string_view text, int low, int high, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size() && out >= low && out <= high;
}

void write_bytes(const fs::path& path, const std::uint8_t* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

void write_text_boxes(const fs::path& path, const platform::DrawList& list) {
    std::ofstream out(path, std::ios::trunc);
    for (const platform::DrawCommand& c : list.commands) {
        if (c.kind != platform::DrawCommand::Kind::text) continue;
        out << c.dst.x << ' ' << c.dst.y << ' ' << c.dst.w << ' ' << c.dst.h << '\n';
    }
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

int usage() {
    std::fprintf(stderr, "usage: menu_picture DATA_DIR OUT_DIR [FRAMES [X Y]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4 && argc != 6) return usage();
    int frames = 30;
    int x = 512;
    int y = 384;
    if (argc >= 4 && !whole_number(argv[3], 1, 1000, frames)) return usage();
    if (argc == 6 && (!whole_number(argv[4], 0, 1023, x) || !whole_number(argv[5], 0, 767, y))) return usage();
    try {
        const fs::path out = argv[2];
        fs::create_directories(out);
        // Nothing of the run is saved: no table, no screenshot.
        HeadlessRun run(argv[1], 0, Screenshots::Skipped);
        platform::Screen& screen = run.game().screen;
        platform::DrawList last;
        for (int i = 0; i < frames; ++i) {
            if (i == frames - 1) screen.internals().recording = &last;
            platform::InputFrame input;
            input.mouse_x = x;
            input.mouse_y = y;
            if (!run.step(input)) throw std::runtime_error("the menu quit");
        }
        screen.internals().recording = nullptr;
        const platform::Image frame = screen.read_screen();
        if (!platform::png_save((out / "menu.png").string(), frame)) throw std::runtime_error("cannot write menu.png");
        write_bytes(out / "menu.rgba", frame.rgba.data(), frame.rgba.size());
        write_text_boxes(out / "menu_texts.txt", last);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "menu_picture: %s\n", error.what());
        return 1;
    }
}

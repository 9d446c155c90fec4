// Drawing cost of a busy playing frame on the headless target: thousands of
// turned, translucent quads from the shared atlas, then the flip; and the
// menu's texts, drawn from the text cache.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/image.hpp"
#include "platform/backend_choice.hpp"

namespace {

using namespace ombrast::platform;
namespace fs = std::filesystem;

// Aborts the whole process when no screen opens, so callers can dereference the result unchecked;
// the error text is dropped.
std::unique_ptr<Screen> headless() {
    std::string error;
    auto screen = open_screen(DisplayOptions{.headless = true, .windowed = false}, error);
    if (!screen) std::abort();
    return screen;
}

// Sprites 1..33 as the game loads them: keyed images, each with its quad.
void load_sprites(Screen& screen, const fs::path& dir) {
    screen.sprite_set_colorkey(-1, magenta);
    for (int n = 1; n <= 33; ++n) {
        // Sides run from 8 to 48 pixels in steps of 8: n = 5 gives 48, n = 6 wraps back to 8.
        const int side = 8 + (n % 6) * 8;
        Image image(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = image.at(x, y);
                // A disc of radius side / 2 around the centre. With side 16, the corner (0, 0)
                // gives 64 + 64 = 128, not below 64, so it gets the 255, 0, 255 background.
                const bool inside = (x - side / 2) * (x - side / 2) + (y - side / 2) * (y - side / 2) < side * side / 4;
                p[0] = inside ? static_cast<std::uint8_t>(n * 7) : 255;
                // The cast wraps at 256: in a 48-pixel image x = 47 gives 423, stored as 167.
                p[1] = inside ? static_cast<std::uint8_t>(x * 9) : 0;
                p[2] = inside ? static_cast<std::uint8_t>(y * 5) : 255;
                p[3] = 255;
            }
        }
        const std::string path = (dir / ("s" + std::to_string(n) + ".png")).string();
        png_save(path, image);
        screen.sprite_load(n, path, true);
        // Quad n shares its number with sprite n; the drawing loop relies on 1..33 all existing.
        screen.quad_create(n, n);
    }
}

// Files, screen and sprites are set up before the loop, so only clearing, drawing and flipping are
// timed.
void BM_ThreeThousandQuadsAndFlip(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "ombrast-draw-bench";
    fs::create_directories(dir);
    auto screen = headless();
    load_sprites(*screen, dir);
    int frame = 0;
    for (auto _ : state) {
        screen->clear(0);
        screen->quad_begin();
        for (int i = 0; i < 3000; ++i) {
            const int q = 1 + i % 33;
            // Each quad is drawn about 91 times a frame, so it is turned anew before each draw;
            // adding frame shifts every angle by one degree per iteration.
            screen->quad_rotate(q, (i * 7 + frame) % 360, false);
            // Alpha stays within 128..255.
            screen->quad_draw_alpha(q, (i * 37) % 1000, (i * 53) % 740, 128 + i % 128);
        }
        screen->quad_end();
        screen->flip();
        ++frame;
    }
    // Makes the reported rate quads per second, not frames.
    state.SetItemsProcessed(state.iterations() * 3000);
    fs::remove_all(dir);
}
BENCHMARK(BM_ThreeThousandQuadsAndFlip)->Unit(benchmark::kMillisecond);

void BM_MenuTexts(benchmark::State& state) {
    auto screen = headless();
    screen->font_load(1, "Courier New", 20);
    screen->font_load(2, "Arial", 25);
    for (auto _ : state) {
        screen->clear(0);
        screen->draw_begin(target_screen);
        screen->draw_mode(mode_outline | mode_transparent_text);
        screen->draw_font(1);
        for (int i = 0; i <= 30; ++i) {
            const std::string label = (i < 10 ? "0" : "") + std::to_string(i);
            // Nine boxes to a row, 110 pixels apart: i = 30 lands in column 3, row 3, at (350,
            // 340).
            screen->draw_box(i % 9 * 110 + 20, i / 9 * 110 + 10, 100, 100, 0xaaaaaa);
            screen->draw_text(i % 9 * 110 + 60, i / 9 * 110 + 50, label, 0xaaaaaa);
        }
        screen->draw_font(2);
        for (const char* label : {"Steuerung", "Highscore", "Beenden"}) {
            // All three labels share one position and overlap; only their cost matters here.
            screen->draw_text(100, 725, label, 0xffffff);
        }
        screen->draw_end();
        screen->flip();
    }
}
BENCHMARK(BM_MenuTexts)->Unit(benchmark::kMillisecond);

}  // namespace

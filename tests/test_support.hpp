#pragma once
// A headless game for tests: the offscreen target, the game's generated data
// (or an empty temporary directory), a fixed seed.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "shell/game.hpp"
#include "platform/screen.hpp"

namespace ombrast::testing {

inline std::filesystem::path generated_data_dir() { return OMBRAST_TEST_DATA_DIR; }

// A fresh, empty directory below the system's temporary directory.
inline std::filesystem::path make_temp_dir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("ombrast-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

inline std::unique_ptr<platform::Screen> open_headless_screen() {
    std::string error;
    auto screen = platform::Screen::open(platform::DisplayOptions{.headless = true, .windowed = false}, error);
    if (!screen) throw std::runtime_error("headless screen: " + error);
    return screen;
}

// Owns the screen its game draws on.
struct HeadlessGame {
    std::unique_ptr<platform::Screen> screen;
    std::unique_ptr<Game> game;

    explicit HeadlessGame(std::filesystem::path data_dir = generated_data_dir(), std::uint64_t seed = 1)
        : screen(open_headless_screen()), game(std::make_unique<Game>(*screen, platform::Files(data_dir), seed)) {}

    Game& operator*() { return *game; }
    Game* operator->() { return game.get(); }
};

}  // namespace ombrast::testing

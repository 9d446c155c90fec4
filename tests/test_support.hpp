#pragma once
// A headless game for tests: the offscreen target, the game's generated data
// (or an empty temporary directory), a fixed seed. Also the small fixture steps
// many test files share: files written and read whole, the player put on a
// spot, entities past their fade-in, marked quads and shot counts per frame.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "enemies/entity_update.hpp"
#include "levels/waves.hpp"
#include "platform/files/image.hpp"
#include "platform/base/input.hpp"
#include "platform/backend_choice.hpp"
#include "state/game.hpp"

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
    auto screen = platform::open_screen(platform::DisplayOptions{.headless = true, .windowed = false}, error);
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

// --- files -----------------------------------------------------------------

// Replaces the file with exactly these bytes (no line-end translation).
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The file's bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- player and entities ---------------------------------------------------

// The player is where the mouse is: one input frame with the mouse at (x, y),
// no buttons, examined as a frame start would.
inline void place_player(Game& game, int x, int y) {
    platform::InputFrame frame;
    frame.mouse_x = x;
    frame.mouse_y = y;
    game.input.feed(frame);
    game.input.examine_mouse();
}

// An entity as the spawner leaves it but with its fade-in done: fully opaque
// and active from its first update on.
inline Entity& spawn_ready(Game& game, EntityKind kind, double x, double y) {
    Entity& e = spawn_entity(game, kind, x, y);
    e.alpha = 255;
    e.active = 1;
    return e;
}

// The same, facing the given compass angle (degrees).
inline Entity& spawn_ready(Game& game, EntityKind kind, double x, double y, int angle) {
    Entity& e = spawn_ready(game, kind, x, y);
    e.angle = angle;
    return e;
}

// Runs frames of the entity walk; per frame (1-based, index 0 unused), how
// many shots were created.
inline std::vector<int> shots_per_frame(Game& game, int frames) {
    std::vector<int> created(frames + 1, 0);
    for (int f = 1; f <= frames; ++f) {
        const auto before = game.shots.count();
        update_entities(game);
        created[f] = static_cast<int>(game.shots.count() - before);
    }
    return created;
}

// While alive, a write that would make any file larger than `bytes` fails
// (EFBIG), as it does on a full disk; the signal that would end the process
// instead is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// Catches what is written on stderr while alive, through a pipe, which (unlike
// GoogleTest's capture file) a FileSizeLimit leaves alone. For short messages:
// the pipe holds 64 KiB.
class StderrCatcher {
public:
    StderrCatcher() {
        std::fflush(stderr);
        if (pipe(pipe_) != 0) throw std::runtime_error("pipe failed");
        saved_ = dup(2);
        dup2(pipe_[1], 2);
    }
    // Everything written so far; stderr is back where it was.
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        close(pipe_[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = read(pipe_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
        close(pipe_[0]);
        return text;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};

inline std::size_t entries_in(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

// --- drawing -----------------------------------------------------------------

// A quad of the given size: all key colour but a 2x2 mark near its top-left
// corner (or all mark colour when solid), so that where it was drawn, how
// large and how it was turned shows on the screen. The PNG goes to dir.
inline void load_marked_quad(Game& game, const std::filesystem::path& dir, int quad, int size, platform::Color mark,
                             bool solid = false) {
    platform::Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool marked = solid || (x >= 1 && x <= 2 && y >= 1 && y <= 2);
            const platform::Color c = marked ? mark : platform::magenta;
            std::uint8_t* p = image.at(x, y);
            p[0] = c & 0xff;
            p[1] = (c >> 8) & 0xff;
            p[2] = (c >> 16) & 0xff;
            p[3] = 255;
        }
    }
    const std::string path = (dir / ("quad" + std::to_string(quad) + ".png")).string();
    ASSERT_TRUE(platform::png_save(path, image));
    game.screen.sprite_set_colorkey(-1, platform::magenta);
    ASSERT_TRUE(game.screen.sprite_load(quad, path, true));
    game.screen.quad_create(quad, quad);
}

}  // namespace ombrast::testing

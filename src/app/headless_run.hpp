#pragma once
// A run of the game inside this process on a headless screen, started and
// stepped exactly as `ombrast --headless --replay FILE` runs: the same start-up,
// the same pass of the main loop per frame, the same frame trace line after it.
// The replay corpus and the autopilot that records it both play through this.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/frame_trace.hpp"
#include "platform/base/input.hpp"
#include "platform/facade/screen.hpp"
#include "state/game.hpp"

namespace ombrast {

// A run re-played beside the game or checked for a player writes nothing at
// all: its F12 saves no picture (and so plays no shutter), wherever it runs.
// Quiet saves them without saying where.
enum class Screenshots { Saved, Quiet, Skipped };
// A run that is only played (never shown) needs no fonts, images or other
// data files: nothing of them feeds back into play (the level previews and
// key maps only show), and their load would say again on stderr what the
// game's own start-up said about a broken image. Such a run reads its files
// below a folder that is never made, so it reads none.
enum class Images { Loaded, Skipped };

class HeadlessRun {
public:
    // Opens a headless screen and starts the game on the data directory
    // data_dir, which also takes the player's files (screenshots), as
    // `ombrast --data DIR` does with a writable DIR. Like a replay it never
    // writes the highscore table. Throws std::runtime_error when no headless
    // screen can be opened.
    HeadlessRun(const std::filesystem::path& data_dir, std::uint64_t seed,
                Screenshots screenshots = Screenshots::Saved, Images images = Images::Loaded);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    const Game& game() const { return *game_; }
    // Number of the next frame; frames count from 0 at the first pass.
    std::int64_t frame() const { return frame_; }
    bool quit() const { return quit_; }

    // One pass of the main loop with this input, which is normalised in place
    // (it is then what a recording holds). False once the menu has quit: that
    // frame is neither finished nor traced, and no pass runs after it.
    bool step(platform::InputFrame& input);

    // The trace line (without line end) of the frame the last step finished.
    const std::string& trace_line() const { return line_; }

private:
    std::unique_ptr<platform::Screen> screen_;
    std::unique_ptr<Game> game_;
    FrameTrace trace_;
    std::string line_;
    std::int64_t frame_ = 0;
    bool quit_ = false;
};

}  // namespace ombrast

/*
 * Plays the game one frame at a time without a display: the constructor opens the screen and
 * builds the game on it, and step() then runs one main-loop pass per call and formats its trace
 * line.
 */
#include "app/headless_run.hpp"
#include "platform/backend_choice.hpp"

#include <stdexcept>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "platform/files/files.hpp"

namespace ombrast {

HeadlessRun::HeadlessRun(const std::filesystem::path& data_dir, std::uint64_t seed, Screenshots screenshots,
                         Images images) {
    std::string error;
    screen_ = platform::open_screen(platform::DisplayOptions{.headless = true, .windowed = false}, error);
    if (!screen_) throw std::runtime_error("cannot open a headless screen: " + error);
    const std::filesystem::path root = images == Images::Loaded ? data_dir : data_dir / ".played-only-reads-nothing";
    game_ = std::make_unique<Game>(*screen_, platform::Files(root), seed);
    game_->save_highscores = false;
    game_->save_screenshots = screenshots != Screenshots::Skipped;
    game_->tell_screenshots = screenshots == Screenshots::Saved;
    if (images == Images::Loaded) {
        startup(*game_);
    } else {
        start_state(*game_);
    }
}

HeadlessRun::~HeadlessRun() {
    // The game was built on the screen, so it is shut down and destroyed while the screen still
    // stands.
    shutdown(*game_);
    game_.reset();
    screen_.reset();
}

bool HeadlessRun::step(platform::InputFrame& input) {
    if (quit_) return false;
    if (run_frame(*game_, input) == FrameResult::Quit) {
        quit_ = true;
        return false;
    }
    // Formatted before the count moves on, so the first line traced carries frame 0.
    line_ = trace_.format(*game_, frame_);
    ++frame_;
    return true;
}

}  // namespace ombrast

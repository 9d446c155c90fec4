#pragma once
// Keeps the player's game as a run that anyone can replay: a second game,
// re-played headless beside it from a fresh start, is fed the same input
// frame by frame. A fresh start is not the middle of a session, so the
// second game begins in a state the first one shares:
// - its seed is chosen so the generator stands where the player's did when
//   his game began (the menu draws no random numbers);
// - a few menu frames click the game's tile with the pointer and keys of the
//   player's own click;
// - a left button held from the click into the game makes a ball only when
//   the button counter starts from 0; where the player's counter carried on
//   from the game before, the button is written as up until he lets it go
//   (the game sees no difference: no ball either way);
// - the level banner, the counter itself and the titles left by earlier
//   games only show, and the trace of the second game (which the digests
//   cover) is its own.
// After every frame both games must agree on everything that plays; if they
// ever part, the run is not kept and the reason is said on stderr.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/headless_run.hpp"
#include "app/kept_run.hpp"
#include "app/replay_digest.hpp"
#include "platform/base/input.hpp"
#include "state/game.hpp"

namespace ombrast {

struct KeptRun {
    KeptRunHeader header;
    std::string script_text;  // its seed line and frame lines, each with '\n'
    std::string text() const { return format_kept_run(header, script_text); }
};

class RunRecorder {
public:
    explicit RunRecorder(std::filesystem::path data_dir);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // After every pass of the player's game, with the input it was fed.
    void after_pass(const Game& game, const platform::InputFrame& fed);

    // The run of the game that ended in the last pass; nothing otherwise.
    std::optional<KeptRun> take_finished();

private:
    void start(const Game& game, const platform::InputFrame& click);
    void feed(platform::InputFrame input);
    void finish(const Game& game);

    std::filesystem::path data_dir_;
    std::unique_ptr<HeadlessRun> replay_;  // the second game while one is followed
    KeptRunHeader header_;
    std::string script_;
    platform::InputFrame last_written_;
    TraceDigester digester_;
    bool hide_left_ = false;  // the player's button counter carried over from the game before
    std::string parted_;      // why the two games parted; empty while they agree
    std::optional<KeptRun> finished_;
};

}  // namespace ombrast

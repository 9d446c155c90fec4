#pragma once
// The program's pass of the main loop around the player's game: the game's
// own pass, then keeping its run when it ends, then the run being watched
// from the table or the menu's demo drawn over it, then the flip.

#include <memory>
#include <optional>
#include <string>

#include "app/main_loop.hpp"
#include "app/run_recorder.hpp"
#include "app/watch.hpp"
#include "platform/base/input.hpp"
#include "state/game.hpp"
#include "state/sound_events.hpp"

namespace ombrast {

class Session {
public:
    // keep_runs: every finished game leaves its run in Replays/ among the
    // player's files (not while a replay plays: it is no game of his).
    Session(Game& game, bool keep_runs);

    // One pass with the frame's input (normalised in place for the recorder).
    FrameResult step(platform::InputFrame& input);

    // A run behind a row plays (or is refused) in this frame.
    bool watching_row() const { return watched_row_ >= 0; }
    // The demo shows over the menu in this frame.
    bool showing_demo() const { return watching_demo_ && watch_ != nullptr; }

    // The sounds of the watched run in this frame; empty for the demo.
    const SoundEvents& watched_sounds() const { return watched_sounds_; }

private:
    void keep_finished_run();
    void name_finished_run();
    void show_row_run();
    void show_demo();
    std::unique_ptr<Watch> open_watch(const std::string& path, Watch::Kind kind, const std::string& name,
                                      std::int64_t score, std::string& refusal);

    Game& game_;
    std::optional<RunRecorder> recorder_;
    std::unique_ptr<Watch> watch_;
    bool watching_demo_ = false;
    bool demo_missing_ = false;  // no demo could be played in this rest
    int watched_row_ = -1;
    std::string refusal_;  // why the row's run cannot be played
    SoundEvents watched_sounds_;
};

}  // namespace ombrast

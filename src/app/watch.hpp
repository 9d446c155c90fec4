#pragma once
// A kept run played on the player's screen: the run behind a row of the table
// (with its sounds) or the menu's demo (quiet). The run plays in a game of its
// own, so nothing of the player's game changes while it is watched. Its menu
// clicks run unseen in the first frame; from then on each frame shows 1, 2 or
// 4 frames of the run, and its last picture stays until the watcher leaves.

#include <memory>
#include <string>

#include "app/input_script.hpp"
#include "app/kept_run.hpp"
#include "state/game.hpp"
#include "state/sound_events.hpp"

namespace ombrast {

class Watch {
public:
    // The label lines: for a row of the table "Wiederholung · NAME · SCORE"
    // and the keys, for the demo "Demo".
    enum class Kind { Row, Demo };

    // Plays the loaded run (it must hold a script) on the player's screen and files.
    Watch(Game& player, const KeptRunLoad& run, Kind kind, const std::string& name, std::int64_t score);
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Runs speed frames of the run (the menu clicks too, the first time),
    // draws them with the label; the caller flips.
    void frame(int speed);
    bool ended() const { return ended_; }
    // What the frame's run frames started; empty for the demo.
    const SoundEvents& heard() const { return heard_; }

private:
    void draw_label(int speed);

    std::unique_ptr<Game> game_;
    InputScript script_;
    ScriptPlayer player_;
    std::int64_t frame_ = 0;
    std::int64_t frames_ = 0;
    Kind kind_;
    std::string title_;
    bool ended_ = false;
    SoundEvents heard_;
};

// The screen shown instead of a run that cannot be played: why, and Esc.
void draw_refused_run(Game& player, const std::string& why);

}  // namespace ombrast

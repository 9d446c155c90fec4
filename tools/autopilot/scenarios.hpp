#pragma once
// The recorded games of the replay corpus, each a plan the autopilot plays
// from start-up until it quits from the menu.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/headless_run.hpp"
#include "app/input_script.hpp"
#include "app/replay_digest.hpp"
#include "pilot.hpp"

namespace ombrast::autopilot {

// Feeds the run one input per frame and writes each into the recording.
class Driver {
public:
    Driver(HeadlessRun& run, ScriptRecorder& recorder) : run_(run), recorder_(recorder) {}

    const Game& game() const { return run_.game(); }
    bool quit() const { return run_.quit(); }
    std::int64_t game_frame() const { return run_.frame(); }
    // The digest of the frames run so far.
    TraceDigest digest() const { return digester_.finish(); }

    // One frame of this input; false once the menu has quit.
    bool emit(platform::InputFrame input);
    // The last input again for a number of frames.
    void wait(int frames);
    // The pointer onto (x, y) for a frame, the left button down for one frame, then up.
    void click(int x, int y);
    // A key down for two frames, then up for one (its action fires as it comes up).
    void tap(int key);
    // Types letters (a-z; A-Z with Shift) into the highscore name, one key at a time.
    void type(const std::string& letters);

    // From the menu: selects the tile and starts its game.
    void start_tile(int tile);
    // Plays the running game until done() holds, the game has ended, or max_frames have run.
    void fight(const std::function<bool(const Game&)>& done, int max_frames, Stance stance = Stance::Fight);
    // Esc while playing: back to the menu, the game dropped.
    void leave_game();
    // Esc in the menu ends the run.
    void quit_game();
    // Marks the coming frame: where the part of a run worth timing begins.
    void mark() { marked_ = run_.frame(); }
    std::int64_t marked() const { return marked_; }  // -1: none

private:
    HeadlessRun& run_;
    ScriptRecorder& recorder_;
    TraceDigester digester_;
    Pilot pilot_;
    platform::InputFrame last_;
    std::int64_t marked_ = -1;
};

struct Scenario {
    std::string name;    // file name stem in tests/replays/
    std::string covers;  // what it walks through, in words
    std::uint64_t seed;
    std::function<void(Driver&)> play;
};

const std::vector<Scenario>& scenarios();
// Runs made only to be timed (frame times in the browser), never part of the
// replay corpus: made anew by whoever times them, in the version timed.
const std::vector<Scenario>& timing_scenarios();

}  // namespace ombrast::autopilot

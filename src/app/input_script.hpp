#pragma once
// Input scripts: mouse and keyboard written down frame by frame, so that a run
// can be scripted, recorded, edited and replayed.
//
// The format is text. Blank lines and lines starting with '#' are ignored. An
// optional first directive `seed N` gives the random seed, an optional
// `layout qwertz|qwerty|azerty` the keyboard the names were typed on (a script
// without one was typed on the German QWERTZ). Every other line is
//     FRAME X Y [BUTTONS [KEY ...]]
// meaning: from frame FRAME on, the pointer stands at (X, Y) in screen pixels
// (clamped to the screen), BUTTONS is '-' for none or the letters L, R, M of the
// buttons held, and each KEY is a PC set-1 scan code (1..255) held down. The
// state holds until the next line; FRAME numbers strictly increase. Before the
// first line the pointer is at (0, 0) and nothing is held. Frames count every
// pass of the main loop from 0, the first frame after start-up.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/input.hpp"
#include "state/settings.hpp"

namespace ombrast {

struct ScriptStep {
    std::int64_t frame = 0;  // first frame this input is in force
    platform::InputFrame input;
};

// The steps of a script, kept small: a recording changing every frame has
// millions of them, and each is 16 bytes here (plus a byte per key held)
// where a whole input frame would take 56, so a script in memory takes
// about what its text does.
class ScriptSteps {
public:
    std::size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    ScriptStep operator[](std::size_t i) const;
    ScriptStep back() const { return (*this)[size() - 1]; }
    std::int64_t frame_of(std::size_t i) const { return packed_[i].frame; }
    void reserve(std::size_t steps, std::size_t keys);
    // The input must be within what a script can express (normalise_input).
    void push_back(const ScriptStep& step);

private:
    struct Packed {
        std::int64_t frame;
        std::uint32_t pointer_and_buttons;  // x in bits 0-9, y in 10-19, buttons in 20-22
        std::uint32_t first_key;            // into keys_; the keys run to the next step's first
    };
    std::vector<Packed> packed_;
    std::vector<std::uint8_t> keys_;  // scan codes held, ascending within a step
};

struct InputScript {
    std::optional<std::uint64_t> seed;
    std::optional<KeyLayout> layout;  // none: QWERTZ
    ScriptSteps steps;  // frames strictly increasing
};

// A script, or one line that names the file, the line number and the fault.
struct ScriptLoad {
    std::optional<InputScript> script;
    std::string error;
};

// Far beyond any real recording: an hour of play changing every frame is a few MiB.
constexpr std::size_t max_script_bytes = 64u << 20;

ScriptLoad parse_input_script(std::string_view text, const std::string& file_name);
// Only a regular file of at most max_script_bytes is read.
ScriptLoad load_input_script(const std::string& path);

// Keeps a frame within what a script can express: the pointer on the screen,
// no key 0 (which no scan code names).
void normalise_input(platform::InputFrame& input);

// "FRAME X Y BUTTONS [KEY ...]" without a line end; keys in ascending order.
void append_script_line(std::string& out, std::int64_t frame, const platform::InputFrame& input);

// The input in force at each frame. Frames are asked for in increasing order.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const InputScript& script) : steps_(&script.steps) {}
    const platform::InputFrame& input_at(std::int64_t frame);

private:
    const ScriptSteps* steps_;
    std::size_t next_ = 0;
    platform::InputFrame current_;
};

// Writes a run as an input script: its seed first, then one line for every
// frame whose input differs from the frame before it.
class ScriptRecorder {
public:
    // False, with the reason in error, when the file cannot be created.
    bool open(const std::string& path, std::uint64_t seed, std::string& error);
    // The keyboard the names of this run are typed on; before the first frame.
    void record_layout(KeyLayout layout);
    void record(std::int64_t frame, const platform::InputFrame& input);
    // Flushes and closes; false, with the reason in error, when a write failed.
    bool close(std::string& error);

private:
    std::ofstream out_;
    std::string path_;
    std::string line_;
    platform::InputFrame previous_;  // what a reader holds before the first line
};

}  // namespace ombrast

#pragma once
// Digests of a run's frame trace, so a recorded game can guard every later
// change: replaying it must give the same trace, frame for frame.
//
// A digest is the 64-bit FNV-1a hash of the trace's bytes (each frame's line
// with its '\n', exactly what --trace writes), taken over every window of 600
// frames (frames 0-599, 600-1199, ...; the last window may be shorter) and over
// the whole run. Its text form:
//     # any comment
//     frames N
//     covers FACT ...            (optional: what the run walks through)
//     window FIRST LAST HEX      (one per window, in order)
//     whole HEX
// with HEX sixteen lower-case hexadecimal digits. The facts, each a word:
// tile:N (a game started from tile N), cleared:N (its first wave cleared),
// endless:N (the endless game reached level N), won, lost, named (a name typed
// into the table after a game and saved), help, highscores (both opened from
// the menu), f12 (pressed while playing), paused (a game held still with P).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_run.hpp"
#include "app/input_script.hpp"
#include "state/game.hpp"

namespace ombrast {

constexpr std::int64_t digest_window = 600;  // frames per window

// 64-bit FNV-1a, written out so that it never depends on a library's hash.
class Fnv1a {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= prime;
        }
    }
    std::uint64_t value() const { return value_; }

private:
    static constexpr std::uint64_t offset_basis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t prime = 0x100000001b3ULL;
    std::uint64_t value_ = offset_basis;
};

// What a run walks through, gathered frame by frame.
class Coverage {
public:
    // After every frame of the run.
    void observe(const Game& game);
    // The facts in the order of the text form: tiles, cleared, endless, then the rest by name.
    std::vector<std::string> facts() const;

private:
    std::vector<int> tiles_, cleared_;
    int endless_level_ = 0;
    bool won_ = false, lost_ = false, named_ = false, help_ = false, highscores_ = false, f12_ = false,
         paused_ = false;
    GameState running_ = GameState::Menu;
    int tile_ = -1;  // tile of the running game
};

struct TraceDigest {
    std::int64_t frames = 0;
    std::vector<std::string> covers;  // Coverage::facts of the run
    std::vector<std::uint64_t> windows;  // window k: frames 600k .. 600k + 599
    std::uint64_t whole = 0;

    bool operator==(const TraceDigest&) const = default;
};

// Feeds the trace line (without its line end) of frame 0, 1, 2, ... in turn,
// and the game as it stands after that frame.
class TraceDigester {
public:
    void add_frame(std::string_view line);
    void add_frame(std::string_view line, const Game& game) {
        add_frame(line);
        coverage_.observe(game);
    }
    TraceDigest finish() const;

private:
    Coverage coverage_;
    Fnv1a whole_;
    Fnv1a window_;
    std::vector<std::uint64_t> windows_;
    std::int64_t frames_ = 0;
};

// The text form, after a comment line that names what was digested.
std::string format_digest(const TraceDigest& digest, std::string_view comment);

// The digest, or nothing with the reason in error ("line 3: ...").
std::optional<TraceDigest> parse_digest(std::string_view text, std::string& error);

// Where two digests first part, in words ("frames 1200-1799 differ"); empty
// when they agree. With only_windows set, the comparison stops after that many
// windows of the expected digest (a run replayed only that far).
std::string first_difference(const TraceDigest& expected, const TraceDigest& actual,
                             std::optional<std::size_t> only_windows = std::nullopt);

struct Replay {
    TraceDigest digest;
    bool quit = false;  // the run ended by quitting from the menu
};

// Replays the script headless in this process on the data directory data_dir
// (see HeadlessRun), with the script's seed (0 when it has none), until the
// menu quits or frame_limit frames have run.
Replay replay_script(const InputScript& script, const std::filesystem::path& data_dir, std::int64_t frame_limit,
                     Screenshots screenshots = Screenshots::Saved);

}  // namespace ombrast

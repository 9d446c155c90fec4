#pragma once
// A kept run: one finished game written as an input script that starts the
// program afresh, clicks its tile and plays the game to its end. Its header of
// comment lines says what the run claims, so anyone can replay it headless and
// check the claim:
//     # Ombrast replay
//     # version 1.0.0              (the game that kept it)
//     # simulation 1               (how the game plays; see simulation_version)
//     # tile 05
//     # frames N                   (frames of the script, menu clicks included)
//     # score S
//     # result won|lost
//     # name NAME                  (Windows-1252, as typed; may be empty)
//     # seed N
//     # window FIRST LAST HEX      (frame-trace digests, as the replay corpus keeps them)
//     # whole HEX
//     seed N
//     FRAME X Y BUTTONS [KEY ...]  (the input script)
//     ...
//     # end
// The last line marks a file written whole; one cut short lacks it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/input_script.hpp"
#include "app/replay_digest.hpp"

namespace ombrast {

// Raised whenever a change makes the same input play differently (and the
// replay corpus is recorded again): a run kept by another simulation version
// would not replay, so it is refused instead of drifting apart.
constexpr int simulation_version = 1;

struct KeptRunHeader {
    std::string version = OMBRAST_VERSION;
    int simulation = simulation_version;
    int tile = 0;  // 0 the endless game, 1..30 the scripted start
    std::int64_t frames = 0;
    std::int64_t score = 0;
    bool won = false;
    std::string name;  // Windows-1252
    std::uint64_t seed = 0;
    TraceDigest digest;  // frames, windows and whole; no covers
};

// The whole file: header, the script text (its lines with '\n', starting with
// its seed line), the end line.
std::string format_kept_run(const KeptRunHeader& header, std::string_view script_text);

enum class KeptRunFault {
    None,
    NotAReplay,       // no header, a broken or cut-short one, or no input script
    OtherSimulation,  // a header of another simulation version
};

struct KeptRunLoad {
    std::optional<KeptRunHeader> header;
    std::optional<InputScript> script;
    KeptRunFault fault = KeptRunFault::None;
    std::string error;  // one line, the file named, when there is a fault
};

// Reads a kept run; a file of another simulation version keeps its header
// (so its claims can still be shown) but no script.
KeptRunLoad parse_kept_run(std::string_view text, const std::string& file_name);
KeptRunLoad load_kept_run(const std::string& path);

// True when the text carries a replay header at all (its first line).
bool has_kept_run_header(std::string_view text);

// The header again with another name; the rest of the file as it was.
// Nothing when the text is no kept run.
std::optional<std::string> rename_kept_run(std::string_view text, const std::string& name);

// The seed whose generator starts in the given state, so a run begun in the
// middle of a session can be replayed from a fresh start.
std::uint64_t seed_for_state(std::uint64_t state);

// "05", or "00" for the endless game.
std::string tile_text(int tile);

}  // namespace ombrast

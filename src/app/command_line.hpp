#pragma once
// The program's command line. Without arguments the game runs exactly as it
// always has: full screen, input from the devices, seeded from the clock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrast {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;  // the screen or a file could not be opened
constexpr int exit_usage = 2;    // bad command line or malformed input script

struct CommandLine {
    bool windowed = false;  // a resizable 1024x768 window instead of desktop full screen
    bool headless = false;  // offscreen target: no window, no display, no pacing
    std::optional<std::uint64_t> seed;
    std::optional<std::int64_t> frames;  // end with exit code 0 after this many frames
    std::string input_path;              // input script instead of the devices; empty: none
    std::string replay_path;             // recorded input script to play back; empty: none
    std::string record_path;             // write this run as an input script; empty: none
    std::string trace_path;              // write the frame trace; empty: none
    std::string data_path;               // the data directory; empty: looked for
    bool mute = false;                   // start with the sound off (M turns it on)
    std::string audio_out_path;          // write what is heard to a WAV file; empty: none
    std::string verify_path;             // check a kept run and end; empty: play
    bool screenshots = false;            // a replay saves its F12 screenshots too
    std::optional<int> music_volume;     // percent, 0..100; given, it wins over Settings.txt for the run
    std::optional<int> effects_volume;   // percent, 0..100; the same
    std::string language;                // "de" or "en" for this run; empty: the setting, else the system's
};

// What the parser decided: either run with `options`, or end at once with
// `exit_code` after printing `out` on stdout and `err` on stderr.
struct ParsedCommandLine {
    bool run = false;
    int exit_code = exit_ok;
    std::string out;
    std::string err;
    CommandLine options;
};

// args: the words after the program name.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);
ParsedCommandLine parse_command_line(int argc, char** argv);

}  // namespace ombrast

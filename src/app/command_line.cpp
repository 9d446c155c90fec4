/*
 * Turns the words after the program name into a CommandLine, or into a text and an exit code with
 * which the program ends at once. CLI11 sorts the words and writes flags, paths and the language
 * straight into the options, while numbers first land in RawValues as text. The checks after it
 * convert that text and refuse bad values, each with a message naming the option. Help and version
 * go to out with exit_ok, errors to err with exit_usage. Nothing here prints or opens a file; that
 * is left to the caller.
 */
#include "app/command_line.hpp"

#include <CLI/CLI.hpp>

#include <limits>
#include <tuple>

#include "platform/base/decimal.hpp"

namespace ombrast {

namespace {

// Shared by the usage text, the version line and the start of each error message.
constexpr const char* program_name = "ombrast";

// Part of app.help(), so it is printed after a usage error as well as for --help.
constexpr const char* script_footer =
    "Input scripts are text: blank lines and lines starting with '#' are ignored;\n"
    "an optional first line 'seed N'; then lines 'FRAME X Y [BUTTONS [KEY ...]]':\n"
    "from frame FRAME on the pointer stands at (X, Y), BUTTONS is '-' or letters\n"
    "L, R, M held down, each KEY a PC set-1 scan code held down (1..255).\n"
    "An optional 'layout qwertz|qwerty|azerty' line names the keyboard the\n"
    "names were typed on (none: qwertz); a recording writes it.\n"
    "A script's seed applies unless --seed is given; a replay always uses its\n"
    "recorded seed. Every finished game is kept as such a script in Replays/\n"
    "among your files, with a header that --verify checks. The frame trace is\n"
    "JSON Lines, one object per frame; game_state is a number: 0 menu,\n"
    "1 playing, 2 highscores, 3 controls, 4 options.\n"
    "\n"
    "The data directory is --data DIR, else Data/ beside the program, else\n"
    "../share/ombrast/Data/ from it (an installed game), else Data/ in the\n"
    "working directory. Highscore.txt and Screens/ stay in a writable copy of\n"
    "your own; for an installed or read-only one they go to\n"
    "$XDG_DATA_HOME/ombrast/ (~/.local/share/ombrast/), where Key.txt and\n"
    "KeyS.txt of your own replace the installed key maps. Settings.txt there\n"
    "keeps what the options screen set; --windowed, --mute, --lang and the\n"
    "volumes win for the run. gamecontrollerdb.txt there adds game controller\n"
    "mappings. --record, --trace and --audio-out must name files outside the\n"
    "data directory and your own.";

// The raw words of the options that take a value; they are checked after CLI11
// has sorted out which option got which word.
struct RawValues {
    // Kept as text so that parse_decimal decides what counts as a number and the error can quote
    // the word as it was typed.
    std::string seed;
    std::string frames;
    std::string music_volume;
    std::string effects_volume;
};

// CLI11 keeps references to options, raw and want_version and fills them during app.parse, so all
// three must live at least until parsing is over.
void build_app(CLI::App& app, CommandLine& options, RawValues& raw, bool& want_version) {
    app.footer(script_footer);
    app.add_flag("--windowed", options.windowed, "A resizable 1024x768 window instead of desktop full screen");
    // The handles returned for headless, input, replay and verify are kept only for the excludes
    // rules at the end.
    auto* headless =
        app.add_flag("--headless", options.headless, "No window and no display: draw offscreen, frames not paced");
    app.add_flag("--version", want_version, "Print the version and exit");
    app.add_option("--seed", raw.seed, "Seed of the random generator (default: from the clock)")->type_name("N");
    auto* input =
        app.add_option("--input", options.input_path, "Mouse and keyboard from an input script")->type_name("FILE");
    app.add_option("--frames", raw.frames, "End with exit code 0 after N frames")->type_name("N");
    app.add_option("--trace", options.trace_path, "Write the frame trace (JSON Lines)")->type_name("FILE");
    app.add_option("--record", options.record_path, "Write this run as an input script, its seed first")
        ->type_name("FILE");
    auto* replay =
        app.add_option("--replay", options.replay_path, "Play a recorded input script back (with its recorded seed)")
            ->type_name("FILE");
    app.add_option("--data", options.data_path, "Read the game's data from DIR")->type_name("DIR");
    app.add_flag("--mute", options.mute, "Start with the sound off (M switches it in the menu and while playing)");
    app.add_option("--audio-out", options.audio_out_path, "Write what is heard to a WAV file, 1/60 s per frame")
        ->type_name("FILE.wav");
    auto* verify = app.add_option("--verify", options.verify_path,
                                  "Replay a kept run headless and check it against its header, then exit "
                                  "(0 it matches, 1 it does not, 2 no replay)")
                       ->type_name("FILE");
    app.add_flag("--screenshots", options.screenshots,
                 "Let a replay save the screenshots its F12 presses take (it saves nothing else)");
    app.add_option("--music-volume", raw.music_volume, "Volume of the music, 0..100 (default 100)")->type_name("N");
    app.add_option("--effects-volume", raw.effects_volume, "Volume of the sound effects, 0..100 (default 100)")
        ->type_name("N");
    app.add_option("--lang", options.language, "Show the texts in German (de) or English (en) for this run")
        ->type_name("de|en");
    // Two options that exclude each other make app.parse throw a ParseError, so the conflict ends
    // as a usage error like a misspelt option.
    input->excludes(replay);
    // Each excludes call returns verify again, so all four rules in the chain belong to --verify.
    // get_option throws for a name that is not registered, so these lines must stay below the add
    // calls.
    verify->excludes(input)->excludes(replay)->excludes(app.get_option("--record"))->excludes(app.get_option("--trace"));
    headless->excludes(app.get_option("--windowed"));
}

// One line for the message, then the usage, all for stderr.
ParsedCommandLine usage_error(const std::string& message, const std::string& help) {
    ParsedCommandLine result;
    result.run = false;
    result.exit_code = exit_usage;
    // With --lang fr the first line reads "ombrast: --lang: 'fr' is neither de nor en", and the
    // help follows on the next line.
    result.err = std::string(program_name) + ": " + message + "\n" + help;
    return result;
}

}  // namespace

// Stops at the first problem, in this order: CLI11's own errors, version, seed, frames, volumes,
// language, empty paths. Two bad values therefore give one message, about the one checked first.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    // No description here: after an error the usage follows the message line directly.
    CLI::App app{"", program_name};
    CommandLine options;
    RawValues raw;
    bool want_version = false;
    build_app(app, options, raw, want_version);

    // CLI11 takes the words last-first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CallForHelp derives from ParseError, so its handler has to come first; the other way round
    // --help would end as a usage error with exit code 2.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        ParsedCommandLine result;
        result.out = "Ombrast: a 2D arena shooter.\n" + app.help();
        return result;
    } catch (const CLI::ParseError& error) {
        return usage_error(error.what(), app.help());
    }

    // Tested after a successful parse but before the values: --version with an unknown option is
    // still an error, while --version --seed abc prints the version.
    if (want_version) {
        ParsedCommandLine result;
        result.out = std::string(program_name) + " " + OMBRAST_VERSION + "\n";
        return result;
    }
    // Without --seed the optional stays empty, which keeps "not given" apart from a seed of 0.
    if (app.count("--seed") > 0) {
        const auto seed = parse_decimal<std::uint64_t>(raw.seed);
        if (!seed) {
            return usage_error("--seed: '" + raw.seed + "' is not a whole number from 0 to " +
                                   std::to_string(std::numeric_limits<std::uint64_t>::max()),
                               app.help());
        }
        options.seed = seed;
    }
    if (app.count("--frames") > 0) {
        // The type sets the limit in the message: frames are signed and end at
        // 9223372036854775807, while the unsigned seed goes up to 18446744073709551615.
        const auto frames = parse_decimal<std::int64_t>(raw.frames);
        if (!frames) {
            return usage_error("--frames: '" + raw.frames + "' is not a whole number from 0 to " +
                                   std::to_string(std::numeric_limits<std::int64_t>::max()),
                               app.help());
        }
        options.frames = frames;
    }
    // Ties each option name to its raw text and its target, so both volumes go through the same
    // check and a further one needs just a row here.
    const std::tuple<const char*, const std::string*, std::optional<int>*> volumes[] = {
        {"--music-volume", &raw.music_volume, &options.music_volume},
        {"--effects-volume", &raw.effects_volume, &options.effects_volume}};
    for (const auto& [name, text, volume] : volumes) {
        // Leaves the optional empty for a volume that was not given, so the value from
        // Settings.txt can apply.
        if (app.count(name) == 0) continue;
        const auto percent = parse_decimal<int>(*text);
        // Only the upper bound is tested here: 100 passes and 101 is refused.
        if (!percent || *percent > 100) {
            return usage_error(std::string(name) + ": '" + *text + "' is not a whole number from 0 to 100", app.help());
        }
        *volume = *percent;
    }
    // The comparison is exact, so "DE" is refused. The count keeps the empty default, which means
    // "not given", from being taken for a bad language.
    if (app.count("--lang") > 0 && options.language != "de" && options.language != "en") {
        return usage_error("--lang: '" + options.language + "' is neither de nor en", app.help());
    }
    // An empty path means "not given" in CommandLine. An option given with an empty name would
    // otherwise be dropped without a word, so it is refused.
    const std::pair<const char*, const std::string*> paths[] = {{"--input", &options.input_path},
                                                                {"--replay", &options.replay_path},
                                                                {"--record", &options.record_path},
                                                                {"--trace", &options.trace_path},
                                                                {"--data", &options.data_path},
                                                                {"--audio-out", &options.audio_out_path},
                                                                {"--verify", &options.verify_path}};
    for (const auto& [name, path] : paths) {
        if (app.count(name) > 0 && path->empty()) {
            return usage_error(std::string(name) + ": the file name is empty", app.help());
        }
    }

    // The options are copied into a result only here, once all checks have passed; a result that
    // ends the program carries defaults.
    ParsedCommandLine result;
    result.run = true;
    result.options = options;
    return result;
}

// Starts at 1 to skip the program name; with argc 0 or 1 the list is empty and the defaults apply.
ParsedCommandLine parse_command_line(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse_command_line(args);
}

}  // namespace ombrast

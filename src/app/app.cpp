#include "app/app.hpp"
#include "platform/backend_choice.hpp"

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/command_line.hpp"
#include "app/distinct_files.hpp"
#include "app/frame_trace.hpp"
#include "app/game_files.hpp"
#include "app/input_script.hpp"
#include "app/kept_run.hpp"
#include "app/main_loop.hpp"
#include "app/session.hpp"
#include "app/sound_output.hpp"
#include "app/startup.hpp"
#include "app/verify.hpp"
#include "platform/files/files.hpp"
#include "platform/facade/screen.hpp"
#include "screens/options_screen.hpp"
#include "state/game.hpp"
#include "state/language.hpp"
#include "state/settings.hpp"

namespace ombrast {

namespace {

void say(const std::string& line) { std::fputs(("ombrast: " + line + "\n").c_str(), stderr); }

// The only place that reads the clock for the game: a fresh seed for a run
// that was given none.
std::uint64_t clock_seed() {
    const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        const std::uint64_t high = device();
        const std::uint64_t low = device();
        return ((high << 32) | low) ^ ticks;
    } catch (const std::exception&) {
        return ticks;  // no entropy source: the clock alone still varies from run to run
    }
}

// A replay reproduces its run, so its recorded seed wins; an input script's
// seed applies unless the command line names one.
std::uint64_t choose_seed(const CommandLine& options, const std::optional<InputScript>& script) {
    const bool script_has_seed = script.has_value() && script->seed.has_value();
    if (!options.replay_path.empty() && script_has_seed) return script->seed.value();
    if (options.seed.has_value()) return options.seed.value();
    if (script_has_seed) return script->seed.value();
    return clock_seed();
}

// Everything a run writes besides the game's own files.
struct Outputs {
    FrameTrace trace;
    ScriptRecorder recorder;
    bool tracing = false;
    bool recording = false;

    bool open(const CommandLine& options, std::uint64_t seed, std::string& error) {
        if (!options.trace_path.empty()) {
            if (!trace.open(options.trace_path, error)) return false;
            tracing = true;
        }
        if (!options.record_path.empty()) {
            if (!recorder.open(options.record_path, seed, error)) return false;
            recording = true;
        }
        return true;
    }

    // False, with the reason said on stderr, when anything was lost.
    bool close() {
        bool ok = true;
        std::string error;
        if (!trace.close(error)) {
            say(error);
            ok = false;
        }
        error.clear();
        if (!recorder.close(error)) {
            say(error);
            ok = false;
        }
        return ok;
    }
};

constexpr float hit_rumble_strength = 0.5f;  // of the controller's strongest
constexpr int hit_rumble_ms = 150;

// The system's keyboard for the names; a script's recorded one stands in for
// it, so a replay types the same names on any machine.
KeyLayout system_key_layout(const platform::Screen& screen, const std::optional<InputScript>& script) {
    if (script) return script->layout.value_or(KeyLayout::Qwertz);
    return layout_from_name(screen.keyboard_layout()).value_or(KeyLayout::Qwertz);
}

// Settings, language and keyboard before start-up loads the key maps. None
// of them changes a simulated frame; the keyboard of a scripted run is the
// script's, whatever the settings say.
void set_up_player(Game& game, const CommandLine& options, const Settings& settings,
                   const std::optional<InputScript>& script) {
    game.settings = settings;
    if (script) game.settings.layout.reset();
    game.save_settings = options.replay_path.empty();
    game.system_layout = system_key_layout(game.screen, script);
    game.key_layout = game.settings.layout.value_or(game.system_layout);
    game.system_language = language_from_locale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                 std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// The main loop: one pass per frame until the menu quits, the window is
// closed or the frame budget is spent. Frames count from 0 at the first frame
// after start-up.
void play(Game& game, const CommandLine& options, std::optional<ScriptPlayer>& script, Outputs& outputs,
          SoundOutput& sound) {
    platform::Screen& screen = game.screen;
    Session session(game, options.replay_path.empty());
    for (std::int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        const platform::InputFrame devices = screen.poll_devices();
        if (screen.close_requested()) return;  // like "Beenden"
        platform::InputFrame input = script ? script->input_at(frame) : devices;
        // Only a player at the devices needs the pointer kept in the window;
        // a scripted run leaves the real pointer free.
        // The pointer is free while paused, to reach other windows.
        screen.confine_pointer(!script && game.game_state == GameState::Playing && !game.paused);
        screen.set_pointer_feel(game.settings.pointer_speed, game.settings.dead_zone);
        const int life_before = game.life;
        const FrameResult result = session.step(input);
        if (!script && game.running_state == GameState::Playing && game.life < life_before) {
            screen.rumble(hit_rumble_strength, hit_rumble_ms);
        }
        if (outputs.recording) outputs.recorder.record(frame, input);
        if (result == FrameResult::Quit) return;
        if (outputs.tracing) outputs.trace.write(game, frame);
        sound.after_frame(game, input, session.watched_sounds());
    }
}

// A kept run of another simulation version would drift apart from its
// recording: it is refused rather than played. Any other script plays.
std::string refusal_of(const std::string& path) {
    std::string error;
    const auto text = platform::read_regular_file(path, max_script_bytes, error);
    if (!text || !has_kept_run_header(*text)) return {};
    const KeptRunLoad load = parse_kept_run(*text, path);
    return load.fault == KeptRunFault::OtherSimulation ? load.error : std::string{};
}

int verify(const CommandLine& options) {
    const GameFilesLookup lookup = locate_game_files(options);
    if (!lookup.files) {
        say(lookup.error);
        return lookup.exit_code;
    }
    const Verdict verdict = verify_replay(options.verify_path, lookup.files->data.root());
    std::fputs((verdict.line + "\n").c_str(), verdict.exit_code == 2 ? stderr : stdout);
    return verdict.exit_code;
}

int run(const CommandLine& options) {
    if (!options.verify_path.empty()) return verify(options);
    if (const std::string clash = same_file_named_twice(options); !clash.empty()) {
        say(clash);
        return exit_usage;
    }
    const std::string& script_path = !options.replay_path.empty() ? options.replay_path : options.input_path;
    std::optional<InputScript> script;
    if (!script_path.empty()) {
        if (const std::string refusal = refusal_of(script_path); !refusal.empty()) {
            say(refusal);
            return exit_usage;
        }
        ScriptLoad load = load_input_script(script_path);
        if (!load.script) {
            say(load.error);
            return exit_usage;
        }
        script = std::move(load.script);
    }
    const std::uint64_t seed = choose_seed(options, script);
    if (!platform::display_reachable(platform::DisplayOptions{.headless = options.headless})) {
        say("no display (use --headless to run without one)");
        return exit_failure;
    }
    GameFilesLookup lookup = locate_game_files(options);
    if (!lookup.files) {
        say(lookup.error);
        return lookup.exit_code;
    }
    GameFiles& files = *lookup.files;
    if (const std::string inside = output_inside_game_dirs(options, files.data.root(), files.player.root());
        !inside.empty()) {
        say(inside);
        return exit_usage;
    }
    // What saves killed part way left behind (where O_TMPFILE could not be used).
    if (files.player_problem.empty()) {
        platform::remove_stale_temporary_files(files.player.root());
        platform::remove_stale_temporary_files(files.player.resolve("Screens"));
    }

    const Settings settings = load_settings(files.player);
    std::string error;
    Outputs outputs;
    if (!outputs.open(options, seed, error)) {
        say(error);
        return exit_failure;
    }

    std::unique_ptr<platform::Screen> screen = platform::open_screen(
        platform::DisplayOptions{.headless = options.headless, .windowed = options.windowed || !settings.fullscreen},
        error);
    if (!screen) {
        say("cannot open the screen: " + error);
        outputs.close();
        return exit_failure;
    }

    auto game = std::make_unique<Game>(*screen, files.data, seed);
    game->player_files = files.player;
    game->player_files_problem = files.player_problem;
    game->save_highscores = options.replay_path.empty();
    game->save_screenshots = options.replay_path.empty() || options.screenshots;
    set_up_player(*game, options, settings, script);
    if (!script) game->screen.start_controllers(files.player.resolve("gamecontrollerdb.txt").string());
    startup(*game);
    set_language(*game, choose_language(language_from_code(options.language), game->settings.language,
                                        game->system_language));
    if (outputs.recording) outputs.recorder.record_layout(game->key_layout);
    SoundOutput sound;
    const SoundSettings sound_settings{.device = !options.headless,
                                       .muted = options.mute,
                                       .record_path = options.audio_out_path,
                                       .music_volume = options.music_volume,
                                       .effects_volume = options.effects_volume};
    if (!sound.open(*game, sound_settings, error)) {
        say(error);
        shutdown(*game);
        outputs.close();
        return exit_failure;
    }
    std::optional<ScriptPlayer> player;
    if (script) player.emplace(*script);
    play(*game, options, player, outputs, sound);
    shutdown(*game);
    error.clear();
    const bool sound_ok = sound.close(error);
    if (!sound_ok) say(error);
    game.reset();
    screen.reset();
    return outputs.close() && sound_ok ? exit_ok : exit_failure;
}

}  // namespace

int run_program(int argc, char** argv) {
    try {
        const ParsedCommandLine parsed = parse_command_line(argc, argv);
        if (!parsed.run) {
            std::fputs(parsed.out.c_str(), stdout);
            std::fputs(parsed.err.c_str(), stderr);
            return parsed.exit_code;
        }
        return run(parsed.options);
    } catch (const std::exception& fault) {
        say(fault.what());
        return exit_failure;
    }
}

}  // namespace ombrast

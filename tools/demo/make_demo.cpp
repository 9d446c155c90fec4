// Writes the demo the menu shows while the player's table holds no run: the
// first game of a recording of the replay corpus, kept the way the game keeps
// a player's finished game (so it is refused, not played wrongly, by a game
// whose simulation has changed, and it is made anew at every build).
//   make_demo RECORDING.rec OUT.rec

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/headless_run.hpp"
#include "app/input_script.hpp"
#include "app/main_loop.hpp"
#include "app/run_recorder.hpp"
#include "platform/files/files.hpp"

int main(int argc, char** argv) {
    using namespace ombrast;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo RECORDING.rec OUT.rec\n");
        return 2;
    }
    const ScriptLoad load = load_input_script(argv[1]);
    if (!load.script) {
        std::fprintf(stderr, "make_demo: %s\n", load.error.c_str());
        return 2;
    }
    // Nothing is read or written: the recording only plays.
    const std::filesystem::path nowhere = std::filesystem::path(argv[2]).parent_path();
    HeadlessRun run(nowhere, load.script->seed.value_or(0), Screenshots::Skipped, Images::Skipped);
    RunRecorder recorder(nowhere);
    ScriptPlayer player(*load.script);
    const std::int64_t limit = load.script->steps.empty() ? 0 : load.script->steps.back().frame + 1;
    while (run.frame() < limit) {
        platform::InputFrame input = player.input_at(run.frame());
        if (!run.step(input)) break;
        recorder.after_pass(run.game(), fed_input(run.game(), input));
        if (std::optional<KeptRun> kept = recorder.take_finished()) {
            kept->header.name = "Autopilot";
            std::string error;
            if (!platform::replace_file(argv[2], kept->text(), error)) {
                std::fprintf(stderr, "make_demo: %s: %s\n", argv[2], error.c_str());
                return 1;
            }
            return 0;
        }
    }
    std::fprintf(stderr, "make_demo: %s: no game ends in it, or its run could not be kept\n", argv[1]);
    return 1;
}

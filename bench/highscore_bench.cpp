// The highscore table with a stored name of a megabyte against a short one:
// text is cut to the screen and cached, so both frames cost the same.

#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.hpp"
#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "platform/backend_choice.hpp"
#include "state/game.hpp"

namespace ombrast::bench {
namespace {

#ifndef OMBRAST_BENCH_DATA_DIR
#define OMBRAST_BENCH_DATA_DIR "Data"
#endif

void highscore_frame(benchmark::State& state) {
    std::string error;
    auto screen = platform::open_screen(platform::DisplayOptions{.headless = true, .windowed = false}, error);
    if (!screen) {
        state.SkipWithError("no headless screen");
        return;
    }
    Game game(*screen, platform::Files(OMBRAST_BENCH_DATA_DIR), 7);
    game.save_highscores = false;
    startup(game);
    screen->set_frame_rate(0);
    game.game_state = GameState::Highscores;
    run_frame(game);
    const std::size_t length = static_cast<std::size_t>(state.range(0));
    game.highscores[0].name = std::string(length, 'W');
    game.highscores[0].naming = 0;
    for (int i = 0; i < 5; ++i) run_frame(game);
    const std::uint64_t before = allocations();
    for (auto _ : state) run_frame(game);
    state.counters["name_bytes"] = static_cast<double>(length);
    state.counters["allocs/frame"] = static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(highscore_frame)->Arg(5)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrast::bench

// The first frame of a pause, headless with the game's own data: of the
// first pause a process shows, and of a later one. The first used to make
// what every pause needs (its picture's memory, the veil, its two texts);
// the two should now cost the same.

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/main_loop.hpp"
#include "scenes.hpp"
#include "state/game.hpp"

namespace ombrast {
namespace {

// Started as the program starts: the menu's first frame, then a game from
// tile 05 played for half a second.
bench::StartedGame played_a_while() {
    bench::StartedGame p = bench::start_game(platform::DisplayOptions{.headless = true, .windowed = false});
    if (!p.game) return p;
    Game& g = *p.game;
    run_frame(g);
    g.level = 4;
    g.endless_mode = 0;
    g.game_state = GameState::Playing;
    for (int i = 0; i < 30; ++i) run_frame(g);
    return p;
}

double paused_frame_ms(Game& g) {
    g.paused = true;
    const auto start = std::chrono::steady_clock::now();
    run_frame(g);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// pauses_before: how many pauses the process showed before the timed one.
void BM_FirstPausedFrame(benchmark::State& state) {
    const int pauses_before = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bench::StartedGame p = played_a_while();
        if (!p.game) {
            state.SkipWithError("no headless screen");
            return;
        }
        for (int i = 0; i < pauses_before; ++i) {
            paused_frame_ms(*p.game);
            p.game->paused = false;
            for (int f = 0; f < 10; ++f) run_frame(*p.game);
        }
        state.SetIterationTime(paused_frame_ms(*p.game) / 1000.0);
    }
}
BENCHMARK(BM_FirstPausedFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrast

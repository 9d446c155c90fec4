// Whole frames of the heavy scenes as the game runs them: headless, and in a
// window (skipped when there is no display).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "alloc_counter.hpp"
#include "scenes.hpp"

namespace ombrast::bench {
namespace {


void whole_frames(benchmark::State& state, const SceneSetup& setup, bool headless) {
    if (const char* d = std::getenv("DISPLAY"); !headless && (d == nullptr || *d == 0)) {
        state.SkipWithError("no display");
        return;
    }
    Scene scene = make_scene(setup, headless);
    if (!scene.game) {
        state.SkipWithError("no screen");
        return;
    }
    const std::uint64_t before = allocations();
    for (auto _ : state) scene.step();
    // Counted before the counters below, whose names the map allocates.
    const std::uint64_t allocated = allocations() - before;
    const double frames = static_cast<double>(state.iterations());
    state.counters["objects"] = scene.live_objects();
    state.counters["allocs/frame"] = static_cast<double>(allocated) / frames;
}

[[maybe_unused]] const bool registered = [] {
    for (const SceneSetup& setup : heavy_scenes()) {
        benchmark::RegisterBenchmark(("WholeFrame/headless/" + setup.name()).c_str(),
                                     [setup](benchmark::State& s) { whole_frames(s, setup, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("WholeFrame/window/" + setup.name()).c_str(),
                                     [setup](benchmark::State& s) { whole_frames(s, setup, false); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace ombrast::bench

namespace ombrast::bench {
namespace {

// Played as a player sees it: in a window, paced to 60 frames per second.
// A frame that takes longer than a tick and a half shows as a stutter.
void paced_window(benchmark::State& state, const SceneSetup& setup) {
    if (const char* d = std::getenv("DISPLAY"); d == nullptr || *d == 0) {
        state.SkipWithError("no display");
        return;
    }
    Scene scene = make_scene(setup, false);
    if (!scene.game) {
        state.SkipWithError("no window");
        return;
    }
    scene.screen->set_frame_rate(60);
    int late = 0;
    int frames = 0;
    auto last = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.step();
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double, std::milli>(now - last).count() > 25.0) ++late;
        last = now;
        ++frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["late_frames"] = late;
}

[[maybe_unused]] const bool registered_paced = [] {
    for (const SceneSetup& setup : {SceneSetup{SceneKind::EndlessWave, 300}, SceneSetup{SceneKind::Rings, 10}}) {
        benchmark::RegisterBenchmark(("PacedWindow/" + setup.name()).c_str(),
                                     [setup](benchmark::State& s) { paced_window(s, setup); })
            ->Iterations(300)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace ombrast::bench

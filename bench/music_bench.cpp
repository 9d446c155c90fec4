// The music's cost per frame: the mixer's 1/60 s with each track at its
// fullest layer, against the same mix without music, and its allocations
// (none once playing). The goal: the music at most 1 % of a 60 Hz frame
// (167 us more than the mix without it).

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "platform/sound/mixer.hpp"
#include "platform/sound/music_pattern.hpp"

namespace ombrast::bench {
namespace {

#ifndef OMBRAST_BENCH_DATA_DIR
#define OMBRAST_BENCH_DATA_DIR "Data"
#endif

// Arg: the track (0 menu, 1 waves, 2 boss), or -1 for no music.
void music_frame(benchmark::State& state) {
    std::vector<std::optional<platform::MusicPattern>> tracks;
    for (const char* name : {"menu", "waves", "boss"}) {
        std::string error;
        tracks.push_back(platform::load_pattern(std::string(OMBRAST_BENCH_DATA_DIR) + "/Music/" + name + ".txt", error));
        if (!tracks.back()) {
            state.SkipWithError("no generated music");
            return;
        }
    }
    platform::Mixer mixer({}, std::move(tracks));
    const int track = static_cast<int>(state.range(0));
    mixer.play_music(track, platform::music_layers - 1);
    for (int f = 0; f < 120; ++f) mixer.mix_frame();  // past the fade-in
    const std::uint64_t before = allocations();
    for (auto _ : state) benchmark::DoNotOptimize(mixer.mix_frame());
    state.counters["allocs/frame"] = static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(music_frame)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ombrast::bench

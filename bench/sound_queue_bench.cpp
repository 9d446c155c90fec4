// The sound card's queue as the game feeds it: one block of the mix every
// 1/60 s on the game's own clock (an absolute sleep to each frame's tick,
// catching up at most three frames, as the window does),
// for OMBRAST_BENCH_SOUND_SECONDS seconds (60 unless set). Prints how late a
// block is heard (the queue before it plus the device's buffer), the
// underruns, the blocks never heard (a card that stopped), how often a
// stopped card's stale queue was cleared, the blocks resampled by the strong
// steering (a stall being drained), the longest the card took nothing, and
// the card's clock. Skipped without a sound card; under SDL_AUDIODRIVER=dummy
// the "card" plays by SDL's own sleeps, whose clock is not the game's, so a
// drift between the two shows. All from the moment the card first takes
// sound; how long that took and the blocks lost until then come apart.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "platform/sdl/monotonic_clock.hpp"
#include "platform/sdl/sound_card.hpp"

namespace ombrast::bench {
namespace {

constexpr long long ns_per_s = 1'000'000'000;

using platform::sdl::monotonic_ns;
using platform::sdl::sleep_until_ns;

void sound_queue(benchmark::State& state) {
    const char* v = std::getenv("OMBRAST_BENCH_SOUND_SECONDS");
    const int seconds = v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : 60;
    std::unique_ptr<platform::SoundCard> card = platform::sdl::open_sound_card();
    if (!card) {
        state.SkipWithError("no sound card");
        return;
    }
    platform::Mixer::Block block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>((i * 37) % 2000 - 1000);
    for (auto _ : state) {
        // As the window paces the game: more than three frames behind, the
        // schedule starts again from now rather than catching up.
        std::int64_t start = monotonic_ns();
        for (long long frame = 0, due = 0; frame < 60LL * seconds; ++frame, ++due) {
            if (monotonic_ns() > start + (due + 3) * ns_per_s / 60) {
                start = monotonic_ns();
                due = 0;
            }
            sleep_until_ns(start + due * ns_per_s / 60);
            card->play(block);
        }
    }
    const platform::sdl::SoundQueueFigures f = platform::sdl::sound_queue_figures(*card);
    state.counters["blocks"] = f.blocks;
    state.counters["median_ms"] = f.median_ms;
    state.counters["p99_ms"] = f.p99_ms;
    state.counters["max_ms"] = f.max_ms;
    state.counters["underruns"] = f.underruns;
    state.counters["dropped"] = f.dropped_blocks;
    state.counters["stale_clears"] = f.stale_clears;
    state.counters["far_off_blocks"] = f.far_off_blocks;
    state.counters["longest_stall_ms"] = f.longest_stall_ms;
    state.counters["card_clock"] = f.card_clock;
    state.counters["start_ms"] = f.start_ms;
    state.counters["dropped_at_start"] = f.dropped_at_start;
}

BENCHMARK(sound_queue)->Name("SoundQueue")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrast::bench

// Our scaler of the frame to a window's size: 1:1, the 4:3 picture of a
// 1080p and of a 4K screen (fractional), and twice the size (whole). The
// present at 4K must leave room in a 60 Hz frame for everything else.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/drawing/banded_scaler.hpp"
#include "platform/drawing/frame.hpp"
#include "platform/drawing/frame_scaler.hpp"
#include "platform/drawing/large_buffer.hpp"

namespace ombrast::bench {
namespace {

// bands: the window's scaler, by bands of rows on the machine's cores (up to four).
template <typename Scaler>
void scale_frame(benchmark::State& state, Scaler& scaler) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    platform::LargeBuffer<platform::Pixel> frame(static_cast<std::size_t>(platform::frame_pitch) * platform::screen_height, 0);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xff000000u | static_cast<platform::Pixel>(i * 2654435761u >> 8);
    platform::LargeBuffer<platform::Pixel> window(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    scaler.resize(w, h);
    for (auto _ : state) {
        scaler.scale(frame.data(), platform::frame_pitch, window.data(), w);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(w) * h * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1024, 768})->Args({1440, 1080})->Args({2048, 1536})->Args({2880, 2160})->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("FrameScaler", [](benchmark::State& s) {
        platform::FrameScaler scaler;
        scale_frame(s, scaler);
    })->Apply(sizes);
    benchmark::RegisterBenchmark("FrameScaler/bands", [](benchmark::State& s) {
        platform::BandedScaler scaler(platform::chosen_scale_threads());
        scale_frame(s, scaler);
        s.counters["threads"] = platform::chosen_scale_threads();
    })->Apply(sizes);
    return true;
}();

}  // namespace
}  // namespace ombrast::bench

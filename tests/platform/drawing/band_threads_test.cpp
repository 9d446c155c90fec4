#include "platform/drawing/band_threads.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace ombrast::platform {
namespace {

// Each run does every band exactly once, band 0 on the caller's thread, and
// returns only once all are done: what the bands wrote is all there.
TEST(BandThreads, EveryRunDoesEachBandOnceAndWaitsForAll) {
    for (const int threads : {1, 2, 4}) {
        std::array<int, 4> done{};
        std::thread::id first_band;
        BandThreads bands(threads, [&](int band) {
            ++done[static_cast<std::size_t>(band)];  // each band's own counter: no race
            if (band == 0) first_band = std::this_thread::get_id();
        });
        EXPECT_EQ(bands.threads(), threads);
        for (int run = 1; run <= 50; ++run) {
            bands.run();
            for (int b = 0; b < 4; ++b) ASSERT_EQ(done[static_cast<std::size_t>(b)], b < threads ? run : 0) << threads;
        }
        EXPECT_EQ(first_band, std::this_thread::get_id());
    }
}

// Bands are taken by whichever thread comes first, and a worker may wake for
// a job that is over: every band of every run still sees what the caller
// wrote just before that run, never an earlier job's.
TEST(BandThreads, EveryBandSeesTheJobOfItsOwnRun) {
    for (const int threads : {2, 3, 4}) {
        int job = 0;
        std::array<int, 4> seen{};
        BandThreads bands(threads, [&](int band) { seen[static_cast<std::size_t>(band)] = job; });
        for (int run = 1; run <= 500; ++run) {
            job = run;
            bands.run();
            for (int b = 0; b < threads; ++b) ASSERT_EQ(seen[static_cast<std::size_t>(b)], run) << threads;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform

#pragma once
// The frame composed by horizontal bands on a few threads: every thread
// replays the whole draw list in order into its own rows, so each pixel sees
// the same draws in the same order as on one thread and comes out the same,
// whatever the number of threads. The threads are started once and wait
// between frames; composing a frame allocates nothing.

#include <vector>

#include "platform/drawing/band_threads.hpp"
#include "platform/drawing/draw_list.hpp"

namespace ombrast::platform {

// Most threads ever used: past four the bands get thin and the memory bus,
// not the arithmetic, sets the pace.
constexpr int max_draw_threads = 4;

// The number of threads to draw with: OMBRAST_DRAW_THREADS when set to a
// number (1..max_draw_threads, clamped), else one.
int chosen_draw_threads();

class BandPool {
public:
    // threads 1..max_draw_threads (clamped); the caller's thread draws the
    // first band, threads - 1 workers the others.
    explicit BandPool(int threads);
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int threads() const { return threads_; }
    // Allocates every band's kept turns now (TurnedCache::prepare).
    void prepare();
    // Composes the list into the whole target and returns once every band is done.
    void compose(const Target& whole, const DrawList& list);

private:
    Target band(int index) const;

    int threads_ = 1;
    Target whole_;                     // of the frame being composed
    const DrawList* list_ = nullptr;
    std::vector<TurnedCache> turned_;  // one per band, each used by its band's thread only
    BandThreads workers_;              // last: stopped before what they use goes
};

}  // namespace ombrast::platform

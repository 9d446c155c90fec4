#include "platform/drawing/bands.hpp"

#include <algorithm>

namespace ombrast::platform {

// One thread unless asked: handing the draw list to other cores slows the
// simulation's next frame more than the bands gain in spark-heavy scenes.
int chosen_draw_threads() { return threads_asked("OMBRAST_DRAW_THREADS", max_draw_threads, 1); }

BandPool::BandPool(int threads)
    : threads_(std::clamp(threads, 1, max_draw_threads)),
      turned_(static_cast<std::size_t>(threads_)),
      workers_(threads_, [this](int b) { replay(band(b), *list_, turned_[static_cast<std::size_t>(b)]); }) {}

void BandPool::prepare() {
    for (TurnedCache& t : turned_) t.prepare();
}

// Band b of n holds rows b * h / n up to (b + 1) * h / n.
Target BandPool::band(int index) const {
    Target t = whole_;
    const int rows = whole_.last_row - whole_.first_row;
    t.first_row = whole_.first_row + rows * index / threads_;
    t.last_row = whole_.first_row + rows * (index + 1) / threads_;
    return t;
}

void BandPool::compose(const Target& whole, const DrawList& list) {
    whole_ = whole;
    list_ = &list;
    workers_.run();
    list_ = nullptr;
}

}  // namespace ombrast::platform

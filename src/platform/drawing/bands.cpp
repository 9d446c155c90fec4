#include "platform/drawing/bands.hpp"

#include <algorithm>
#include <cstdlib>

namespace ombrast::platform {

int chosen_draw_threads() {
    if (const char* forced = std::getenv("OMBRAST_DRAW_THREADS"); forced != nullptr && *forced != 0) {
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        if (end != forced && *end == 0) return static_cast<int>(std::clamp<long>(n, 1, max_draw_threads));
    }
    // One thread unless asked: handing the draw list to other cores slows the
    // simulation's next frame more than the bands gain in spark-heavy scenes.
    return 1;
}

BandPool::BandPool(int threads)
    : threads_(std::clamp(threads, 1, max_draw_threads)), turned_(static_cast<std::size_t>(threads_)) {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int b = 1; b < threads_; ++b) workers_.emplace_back([this, b] { work(b); });
}

BandPool::~BandPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& w : workers_) w.join();
}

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
    if (threads_ == 1) {
        replay(whole, list, turned_[0]);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        whole_ = whole;
        list_ = &list;
        busy_ = threads_ - 1;
        ++generation_;
    }
    start_.notify_all();
    replay(band(0), list, turned_[0]);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    list_ = nullptr;
}

void BandPool::work(int index) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        const Target mine = band(index);
        const DrawList& list = *list_;
        lock.unlock();
        replay(mine, list, turned_[static_cast<std::size_t>(index)]);
        lock.lock();
        if (--busy_ == 0) done_.notify_one();
    }
}

}  // namespace ombrast::platform

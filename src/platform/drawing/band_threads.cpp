#include "platform/drawing/band_threads.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ombrast::platform {

int threads_asked(const char* variable, int most, int otherwise) {
    const char* asked = std::getenv(variable);
    if (asked == nullptr || *asked == 0) return otherwise;
    char* end = nullptr;
    const long n = std::strtol(asked, &end, 10);
    if (end == asked || *end != 0) return otherwise;
    return static_cast<int>(std::clamp<long>(n, 1, most));
}

BandThreads::BandThreads(int threads, std::function<void(int band)> work)
    : threads_(std::max(threads, 1)), work_(std::move(work)) {
    workers_.reserve(static_cast<std::size_t>(threads_ - 1));
    for (int b = 1; b < threads_; ++b) workers_.emplace_back([this, b] { serve(b); });
}

BandThreads::~BandThreads() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    start_.notify_all();
    for (std::thread& w : workers_) w.join();
}

void BandThreads::run() {
    if (threads_ == 1) {
        work_(0);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        busy_ = threads_ - 1;
        ++generation_;
    }
    start_.notify_all();
    work_(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
}

void BandThreads::serve(int band) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        lock.unlock();
        work_(band);
        lock.lock();
        if (--busy_ == 0) done_.notify_one();
    }
}

}  // namespace ombrast::platform

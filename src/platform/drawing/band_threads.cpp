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
    for (int b = 1; b < threads_; ++b) workers_.emplace_back([this] { serve(); });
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
        bands_left_ = threads_;
        next_band_.store(1, std::memory_order_release);  // band 0 is the caller's
        ++generation_;
    }
    start_.notify_all();
    work_(0);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --bands_left_;
    }
    take_bands();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return bands_left_ == 0; });
}

// The counter is reset for every job under the lock after the caller wrote
// what the job reads; taking a band from it (acquire) sees those writes. A
// worker that comes late to a job only finds the counter past the last band.
bool BandThreads::take_bands() {
    int done = 0;
    for (int b = next_band_.fetch_add(1, std::memory_order_acq_rel); b < threads_;
         b = next_band_.fetch_add(1, std::memory_order_acq_rel)) {
        work_(b);
        ++done;
    }
    if (done == 0) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    bands_left_ -= done;
    return bands_left_ == 0;
}

void BandThreads::serve() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        lock.unlock();
        if (take_bands()) done_.notify_one();
        lock.lock();
    }
}

}  // namespace ombrast::platform

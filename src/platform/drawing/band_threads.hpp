#pragma once
// Threads that share out the bands of a job: started once, they wait
// between jobs, and handing out a job allocates nothing. The compositor's
// bands and the window's scaler both run on them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrast::platform {

// The number of threads the environment variable asks for, clamped to
// 1..most; otherwise where it is unset or not a whole number.
int threads_asked(const char* variable, int most, int otherwise);

class BandThreads {
public:
    // threads >= 1 (fewer counts as one): as many bands, work(band) called
    // once for each. The caller of run works band 0 and then, with the
    // threads - 1 workers, takes whichever bands are left, so a worker the
    // system wakes late holds up no frame: its band is done by another.
    BandThreads(int threads, std::function<void(int band)> work);
    ~BandThreads();
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;

    int threads() const { return threads_; }
    // Runs every band, band 0 on this thread, and returns once all are done.
    // What the caller wrote before is seen by every band.
    void run();

private:
    void serve();
    // Works bands not yet taken; true when this call finished the job's last one.
    bool take_bands();

    int threads_ = 1;
    std::function<void(int)> work_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;  // jobs handed out; a worker looks at each once
    std::atomic<int> next_band_{0};  // the next band of the current job to take
    int bands_left_ = 0;            // bands of the current job not yet finished
    bool stop_ = false;
};

}  // namespace ombrast::platform

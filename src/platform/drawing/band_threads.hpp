#pragma once
// Threads that each do their band of a job at once: started once, they wait
// between jobs, and handing out a job allocates nothing. The compositor's
// bands and the window's scaler both run on them.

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
    // threads >= 1 (fewer counts as one); the caller of run works band 0,
    // threads - 1 workers the others. work(band) is called for each band.
    BandThreads(int threads, std::function<void(int band)> work);
    ~BandThreads();
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;

    int threads() const { return threads_; }
    // Runs every band, band 0 on this thread, and returns once all are done.
    // What the caller wrote before is seen by every band.
    void run();

private:
    void serve(int band);

    int threads_ = 1;
    std::function<void(int)> work_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;  // jobs handed out; a worker does each once
    int busy_ = 0;                  // workers still on the current job
    bool stop_ = false;
};

}  // namespace ombrast::platform

#pragma once
// The clock the window paces its frames by and notes the server's copies
// on: CLOCK_MONOTONIC in nanoseconds, the clock its absolute sleeps take.

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace ombrast::platform::sdl {

inline std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Sleeps until the clock reads `until` (nanoseconds); the deadline is
// absolute, so a wake-up late for one frame delays no other.
inline void sleep_until_ns(std::int64_t until) {
    const timespec t{static_cast<time_t>(until / 1'000'000'000), static_cast<long>(until % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

}  // namespace ombrast::platform::sdl

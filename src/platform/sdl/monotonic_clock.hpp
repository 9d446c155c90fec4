#pragma once
// The clock the window paces its frames by and notes the server's copies
// on: CLOCK_MONOTONIC in nanoseconds, the clock its absolute sleeps take.

#include <time.h>

#include <cstdint>

namespace ombrast::platform::sdl {

inline std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace ombrast::platform::sdl

#pragma once
// The game's one random generator. PCG32 (O'Neill) with an unbiased bounded draw:
// integer arithmetic only, so a seed gives the same sequence on every platform.

#include <cstdint>

namespace ombrast::platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed) {
        state_ = 0;
        next_u32();
        state_ += seed;
        next_u32();
    }

    // A uniform whole number from 0 to n inclusive; n below 1 gives 0.
    int random_int(int n) {
        if (n <= 0) return 0;
        const std::uint32_t range = static_cast<std::uint32_t>(n) + 1u;
        // Reject the low remainder so that every value is equally likely.
        const std::uint32_t threshold = (0u - range) % range;
        for (;;) {
            const std::uint32_t r = next_u32();
            if (r >= threshold) return static_cast<int>(r % range);
        }
    }

    std::uint64_t state() const { return state_; }

private:
    std::uint32_t next_u32() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + increment;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
    }

    static constexpr std::uint64_t increment = 1442695040888963407ULL;
    std::uint64_t state_ = 0;
};

}  // namespace ombrast::platform

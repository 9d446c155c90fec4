#pragma once
// Whole-degree trigonometry. Angles: 0 points up the screen, growing clockwise;
// the heading of angle a is (sin_deg(a), -cos_deg(a)).

#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrast {

struct AngleTables {
    std::array<double, 361> sin_table{};  // entry i: sine of i degrees
    std::array<double, 361> cos_table{};
};

AngleTables build_angle_tables();

// Built once on first use and never changed afterwards. Inline, like the
// lookups below: the particle, shot and entity steps call them every frame.
inline const AngleTables& angle_tables() {
    static const AngleTables tables = build_angle_tables();
    return tables;
}

namespace detail {

// Index 0..360: negative angles wrap up into 0..359, angles above 360 down into
// 1..360, so that 360 itself (and every positive multiple of it) reads entry 360.
inline int table_index(int angle) {
    if (angle < 0) {
        const int r = angle % 360;
        return r < 0 ? r + 360 : 0;
    }
    if (angle > 360) {
        const int r = angle % 360;
        return r == 0 ? 360 : r;
    }
    return angle;
}

inline int saturate(double rounded) {
    if (std::isnan(rounded)) return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// Values below this in size round to an int as they are: one test, and no
// saturation, on the path every coordinate takes.
constexpr double fits_int_below = 2147483647.0;

}  // namespace detail

// Any integer angle: below 0 add 360, above 360 subtract 360; 360 stays 360.
inline double sin_deg(int angle) { return angle_tables().sin_table[static_cast<std::size_t>(detail::table_index(angle))]; }
inline double cos_deg(int angle) { return angle_tables().cos_table[static_cast<std::size_t>(detail::table_index(angle))]; }

// Direction from (x1, y1) to (x2, y2) in single precision, between 180 and 540.
// Two equal points give 180 (straight down), a defined value instead of 0/0.
float direction_deg(float x1, float y1, float x2, float y2);

// Euclidean distance, not rounded.
double distance(double x1, double y1, double x2, double y2);

// Nearest integer, ties to the even neighbour. NaN gives 0; values beyond the
// int range saturate, so no conversion is ever undefined.
inline int nearest(double value) {
    if (std::fabs(value) < detail::fits_int_below) {
#if defined(__SSE2__)
        // One conversion in the processor's rounding mode, which the game
        // never changes from its default: to nearest, ties to even.
        return _mm_cvtsd_si32(_mm_set_sd(value));
#else
        // Below 2^51 the sum with 1.5 * 2^52 has whole-number steps, so the
        // processor's own rounding (to even) does it.
        constexpr double shifter = 6755399441055744.0;  // 1.5 * 2^52
        return static_cast<int>((value + shifter) - shifter);
#endif
    }
    return detail::saturate(std::nearbyint(value));
}

// A point's coordinates, each rounded as nearest does.
struct Rounded {
    int x, y;
};

inline Rounded nearest(double x, double y) {
#if defined(__SSE2__)
    // Both in one conversion while both fit, as on nearly every frame.
    const __m128d v = _mm_set_pd(y, x);
    const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(detail::fits_int_below))) == 3) {
        const __m128i r = _mm_cvtpd_epi32(v);
        return {_mm_cvtsi128_si32(r), _mm_cvtsi128_si32(_mm_shuffle_epi32(r, 1))};
    }
#endif
    return {nearest(x), nearest(y)};
}

// The platform's round in mode 2: nearest, halves away from zero (same guards).
inline int round_half_away(double value) { return detail::saturate(std::round(value)); }

}  // namespace ombrast

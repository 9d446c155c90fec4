#include "state/angles.hpp"

#include "platform/base/portable_math.hpp"
#include "state/angle_values.hpp"

#include <cmath>
#include <limits>

namespace ombrast {
namespace {

constexpr float degrees_per_radian_single = 57.2957763671875f;

}  // namespace

AngleTables build_angle_tables() {
    AngleTables t;
    for (int i = 0; i <= 360; ++i) {
        t.sin_table[i] = angle_values::sin_of_degrees[static_cast<std::size_t>(i)];
        t.cos_table[i] = angle_values::cos_of_degrees[static_cast<std::size_t>(i)];
    }
    return t;
}

float direction_deg(float x1, float y1, float x2, float y2) {
    const float dy = y2 - y1;
    const float dx = x2 - x1;
    const float d = std::sqrt(dy * dy + dx * dx);
    if (!(d > 0.0f)) {
        // Two equal points (or NaN input) have no direction; 180 is "straight
        // down", the same value a target directly below would give.
        return 180.0f;
    }
    float ratio = dy / d;
    if (ratio > 1.0f) ratio = 1.0f;
    if (ratio < -1.0f) ratio = -1.0f;
    float theta = platform::math::acos(ratio) * degrees_per_radian_single;
    if (x2 > x1) theta = 360.0f - theta;
    return theta + 180.0f;
}

double distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace ombrast

#include "state/angles.hpp"

#include <cmath>
#include <limits>

namespace ombrast {
namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr float degrees_per_radian_single = 57.2957763671875f;

AngleTables build_tables() {
    AngleTables t;
    for (int i = 0; i <= 360; ++i) {
        const double r = i / degrees_per_radian;
        t.sin_table[i] = std::sin(r);
        t.cos_table[i] = std::cos(r);
    }
    return t;
}

// Index 0..360: negative angles wrap up into 0..359, angles above 360 down into
// 1..360, so that 360 itself (and every positive multiple of it) reads entry 360.
int table_index(int angle) {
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

int saturate(double rounded) {
    if (std::isnan(rounded)) return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

}  // namespace

const AngleTables& angle_tables() {
    static const AngleTables tables = build_tables();
    return tables;
}

double sin_deg(int angle) { return angle_tables().sin_table[table_index(angle)]; }

double cos_deg(int angle) { return angle_tables().cos_table[table_index(angle)]; }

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
    float theta = std::acos(ratio) * degrees_per_radian_single;
    if (x2 > x1) theta = 360.0f - theta;
    return theta + 180.0f;
}

double distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

int nearest(double value) { return saturate(std::nearbyint(value)); }

int round_half_away(double value) { return saturate(std::round(value)); }

}  // namespace ombrast

#pragma once
// Whole-degree trigonometry. Angles: 0 points up the screen, growing clockwise;
// the heading of angle a is (sin_deg(a), -cos_deg(a)).

#include <array>

namespace ombrast {

struct AngleTables {
    std::array<double, 361> sin_table{};  // entry i: sine of i degrees
    std::array<double, 361> cos_table{};
};

// Built once on first use and never changed afterwards.
const AngleTables& angle_tables();

// Any integer angle: below 0 add 360, above 360 subtract 360; 360 stays 360.
double sin_deg(int angle);
double cos_deg(int angle);

// Direction from (x1, y1) to (x2, y2) in single precision, between 180 and 540.
// Two equal points give 180 (straight down), a defined value instead of 0/0.
float direction_deg(float x1, float y1, float x2, float y2);

// Euclidean distance, not rounded.
double distance(double x1, double y1, double x2, double y2);

// Nearest integer, ties to the even neighbour. NaN gives 0; values beyond the
// int range saturate, so no conversion is ever undefined.
int nearest(double value);

// The platform's round in mode 2: nearest, halves away from zero (same guards).
int round_half_away(double value);

}  // namespace ombrast

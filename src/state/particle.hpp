#pragma once
// A spark: drifts in a straight line and fades out.

#include <cstdint>

namespace ombrast {

// Spark quads
constexpr int spark_blue = 1;
constexpr int spark_red = 2;
constexpr int spark_yellow = 3;
constexpr int spark_white = 4;
constexpr int spark_green = 5;

struct Particle {
    int quad = 0;                 // spark image 1..5
    double x = 0, y = 0;          // top-left corner of the image
    double vx = 0, vy = 0;        // pixels per frame
    int fade = 0;                 // drawn with alpha 255 - fade; removed once above 255
    std::int8_t fade_step = 0;    // added to fade every frame; 0 becomes 6
};

}  // namespace ombrast

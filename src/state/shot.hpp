#pragma once
// The projectile record: the player's energy balls and every hostile shot.

#include <cstdint>

namespace ombrast {

enum class ShotKind : std::uint8_t {
    EnergyBall = 0,  // the player's ball
    EBall,           // red ball
    GBall,           // green ball of the beamer
    LaserY,          // yellow laser, drawn along its angle
    YFollow,         // homing missile
    EBallSpiral,     // ball spiralling out from the screen centre
};

constexpr int shot_radius = 7;     // hit radius of every shot, pixels
constexpr int default_lifetime = 60;

// Fields in record order; every field is zero when the record is created.
struct Shot {
    ShotKind kind = ShotKind::EnergyBall;
    double x = 0, y = 0;           // centre
    std::uint8_t friendly = 0;     // 1: strikes entities and the boss; 0: strikes the player
    double vx = 0, vy = 0;         // pixels per frame
    int age = 0;                   // active frames while not held
    int fade = 0;                  // drawn with alpha 255 - fade; removed once above 255
    std::uint8_t active = 0;       // 0 only while an energy ball is held
    int damage = 0;                // life the player loses on a hit
    int angle = 0;                 // LaserY: drawing angle; EBallSpiral: angle about the centre
    std::int8_t spin = 0;          // EBallSpiral: degrees per frame
    int lifetime = 0;              // active frames before fading; 0 becomes 60
};

}  // namespace ombrast

#pragma once
// The enemy record and the per-kind constants.

#include <array>
#include <cstdint>

namespace ombrast {

enum class EntityKind : std::uint8_t {
    Scheibe = 0,  // bouncing disc
    Drohne,       // wandering drone
    MGBot,        // machine-gun turret
    SnakeH,       // snake head
    SnakeB,       // snake body segment
    Beamer,       // teleporting gunner
    Hunter,       // steering laser ship
    Shooter,      // rotating turret
    Double,       // twin missile launcher
    Beamer2,      // teleporting missile launcher
    Battlebot,    // shielded battle bot
};
constexpr int entity_kind_count = 11;

// Fields in record order; every field is zero when the record is created.
struct Entity {
    double speed = 0;        // SnakeH: top speed, pixels per frame
    double turn = 0;         // SnakeH/Hunter: largest turn per frame; Shooter: spin, degrees per frame
    int angle = 0;           // heading in degrees, never wrapped
    double x = 0, y = 0;     // centre, screen pixels
    int cooldown = 0;        // frames to the next shot or salvo
    int counter = 0;         // MGBot: shots in this burst; Battlebot: shots left in the salvo
    EntityKind kind = EntityKind::Scheibe;
    int radius = 0;          // hit radius, pixels
    int hits = 0;            // hits taken
    double vx = 0, vy = 0;   // Scheibe: velocity, pixels per frame
    std::uint8_t active = 0;       // 1 once faded in; only active entities can be struck
    std::uint8_t shielded = 0;     // 1: a hit only flashes the shield
    std::int16_t shield_flash = 0; // alpha of the shield image
    std::uint8_t exposed = 0;      // Battlebot: shield down
    int alpha = 0;           // body alpha 0..255
    int flash = 0;           // alpha of the white hit flash
    std::uint8_t aggressive = 0;
    std::uint8_t dying = 0;        // Scheibe: explosion emitted
    int target_x = 0, target_y = 0;
    std::uint8_t hit = 0;          // set by the shot step for every counted hit
    double cur_speed = 0;    // SnakeH: current speed
    std::array<Entity*, 5> segments{};  // SnakeH: body segments in chain order; null = destroyed
};

struct KindTraits {
    int radius;               // hit radius
    int hit_limit;            // hits to destroy
    bool removed_after_flash; // false: removed in the update that sees the limit
    int score;                // points paid on removal
    int fade_step;            // alpha added per frame while fading in
    int half_size;            // body drawn at (x - half_size, y - half_size)
    bool rotated;             // body turned by angle
    int body_quad;
    int flash_quad;
};

// One row per EntityKind, in code order.
inline constexpr std::array<KindTraits, entity_kind_count> kind_traits{{
    //  radius limit after-flash score fade half rotated body flash
    {40, 1, true, 1, 3, 40, false, 12, 13},   // Scheibe
    {25, 3, true, 12, 5, 25, true, 14, 16},   // Drohne (attack image 15)
    {25, 5, true, 26, 3, 25, true, 17, 18},   // MGBot
    {25, 3, false, 12, 3, 25, true, 19, 21},  // SnakeH (flash unrotated)
    {25, 2, false, 3, 3, 25, true, 20, 21},   // SnakeB (flash unrotated)
    {30, 3, true, 18, 3, 30, false, 22, 24},  // Beamer (zoomed to its radius)
    {25, 3, false, 16, 3, 25, true, 25, 26},  // Hunter
    {40, 6, false, 15, 3, 40, true, 27, 28},  // Shooter
    {30, 4, false, 25, 3, 30, true, 29, 30},  // Double
    {30, 3, true, 34, 3, 30, false, 23, 24},  // Beamer2
    {30, 4, false, 3, 3, 30, true, 31, 32},   // Battlebot (shield quad 33)
}};

constexpr const KindTraits& traits(EntityKind kind) { return kind_traits[static_cast<int>(kind)]; }

}  // namespace ombrast

#pragma once
// What was heard in a frame, as plain data. Gameplay appends an event where
// something audible happens; after the frame the application hands the list to
// the mixer and the frame trace writes it. Appending never allocates, draws no
// random number and changes nothing that is simulated.

#include <array>
#include <cstdint>
#include <string_view>

#include "state/angles.hpp"

namespace ombrast {

enum class Sound : std::uint8_t {
    BallCreate,     // the left button made an energy ball
    BallRelease,    // a held ball was let go or broke away and flies
    BallStrike,     // a flying ball struck an enemy or the boss
    ShieldBlock,    // a ball was used up on a shield (snake head, battlebot)
    PlayerHit,      // a hostile shot took life
    GameOver,
    Laser,          // a yellow laser fired (machine-gun bot, hunter)
    EnemyBall,      // a red ball fired (drone, shooter, snake fan)
    GreenBall,      // a green ball fired (beamer)
    Missile,        // a homing missile launched (double, beamer 2, battlebot)
    BossShot,       // a single boss shot (rapid fire, homing, spiral)
    BossRing,       // a ring of boss shots
    Pop,            // a disc or drone destroyed
    Bang,           // any other enemy destroyed
    RingExplosion,  // the rings of sparks of a destroyed disc
    WaveBanner,     // a new wave's number appears
    BossArrive,
    BossPhase,      // the boss starts its next attack phase
    BossDeath,
    Won,            // "Gewonnen"
    MenuSelect,     // a menu tile or button chosen
    GameStart,      // a game started from the menu
    KeyTyped,       // a key typed while naming a highscore
    Screenshot,
};
constexpr int sound_count = 24;

// File names below Data/Sounds/ without ".wav"; also the names in the frame trace.
inline constexpr std::array<std::string_view, sound_count> sound_names{
    "ball_create",  "ball_release", "ball_strike", "shield_block", "player_hit",     "game_over",
    "laser",        "enemy_ball",   "green_ball",  "missile",      "boss_shot",      "boss_ring",
    "pop",          "bang",         "ring_explosion", "wave_banner", "boss_arrive",  "boss_phase",
    "boss_death",   "won",          "menu_select", "game_start",   "key_typed",      "screenshot",
};

constexpr std::string_view sound_name(Sound s) { return sound_names[static_cast<std::size_t>(s)]; }

struct SoundEvent {
    Sound sound = Sound::BallCreate;
    int x = 0;      // arena x of the first start this frame, pixels, for panning
    int times = 0;  // starts of this sound in the frame (a ring of 76 shots: 76)
};

// The sounds of one frame. A sound started again in the same frame counts up
// its first event instead of adding one, so the list never holds more than one
// event per sound and can never overflow.
class SoundEvents {
public:
    // x: arena x in pixels, rounded to the nearest.
    void add(Sound sound, double x) {
        for (int i = 0; i < count_; ++i) {
            if (events_[static_cast<std::size_t>(i)].sound == sound) {
                ++events_[static_cast<std::size_t>(i)].times;
                return;
            }
        }
        events_[static_cast<std::size_t>(count_++)] = SoundEvent{sound, nearest(x), 1};
    }
    void clear() { count_ = 0; }

    int count() const { return count_; }
    bool empty() const { return count_ == 0; }
    const SoundEvent* begin() const { return events_.data(); }
    const SoundEvent* end() const { return events_.data() + count_; }
    // 0 when the sound was not started this frame.
    int times(Sound sound) const {
        for (const SoundEvent& e : *this) {
            if (e.sound == sound) return e.times;
        }
        return 0;
    }

private:
    std::array<SoundEvent, sound_count> events_{};
    int count_ = 0;
};

}  // namespace ombrast

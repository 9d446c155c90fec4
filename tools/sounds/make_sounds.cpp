// Synthesises every sound effect of the game into DIR/Sounds/NAME.wav:
//   make_sounds DIR
// Short, soft-edged arcade sounds: chirps and blips for the player's ball,
// thin zaps for enemy fire, noise bursts for destruction, little tunes for
// the game's moments. The loudness of each file is its place in the mix:
// frequent sounds are quiet, rare ones stand out.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "sounds/synth.hpp"
#include "state/sound_events.hpp"

namespace ombrast::sounds {
namespace {

// Notes, Hz.
constexpr double F3 = 174.61, A3 = 220.0, C4 = 261.63, D4 = 293.66, E4 = 329.63, G4 = 392.0;
// An octave doubles the frequency, as from C4 to C5, so makers write G5 * 2 or notes[i] / 2 for
// octaves that have no name here.
constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.5;

// Keeps the calls below short; the order is attack, hold, curve.
Envelope env(double attack, double hold, double curve) { return Envelope{attack, hold, curve}; }

Buffer ball_create() {
    Buffer b(0.16);
    b.add(Note{0, 0.16, 320, 960, Wave::Sine, 1.0, env(0.01, 0.02, 5)});
    // Runs exactly an octave above the first note from start to end, since both sweeps triple in
    // frequency. At a quarter of the gain it colours the chirp without being heard as a second
    // note.
    b.add(Note{0, 0.16, 640, 1920, Wave::Triangle, 0.25, env(0.01, 0.02, 6)});
    b.finish(0.30);
    return b;
}

// The pitch falls where ball_create's rises, so that letting go sounds like the opposite of making
// a ball. The noise sweeps down along with the tone.
Buffer ball_release() {
    Buffer b(0.2);
    b.add(Note{0, 0.2, 1100, 380, Wave::SoftSquare, 0.5, env(0.004, 0.0, 5)});
    b.add(Noise{0, 0.2, 6000, 800, 0.6, env(0.004, 0.0, 6)});
    b.finish(0.28);
    return b;
}

Buffer ball_strike() {
    Buffer b(0.12);
    b.add(Note{0, 0.12, 1400, 500, Wave::Sine, 1.0, env(0.002, 0.0, 6)});
    // The noise lasts only the first quarter of the sound, giving the hit a sharp click before the
    // tone carries on alone.
    b.add(Noise{0, 0.03, 9000, 3000, 0.7, env(0.001, 0.0, 5), true, 3});
    b.finish(0.36);
    return b;
}

Buffer shield_block() {
    Buffer b(0.3);
    // Inharmonic partials ring like struck metal.
    b.add(Note{0, 0.3, 523, 515, Wave::Sine, 1.0, env(0.002, 0.0, 7)});
    // 1371 and 2270 are about 2.6 and 4.3 times the base of 523, not whole multiples, so the
    // partials do not merge into one musical note. The higher ones are quieter and shorter, which
    // leaves the lowest to ring on.
    b.add(Note{0, 0.25, 1371, 1360, Wave::Sine, 0.6, env(0.002, 0.0, 8)});
    b.add(Note{0, 0.18, 2270, 2250, Wave::Sine, 0.35, env(0.002, 0.0, 9)});
    b.add(Noise{0, 0.02, 7000, 7000, 0.4, env(0.001, 0.0, 4), true, 5});
    b.finish(0.30);
    return b;
}

Buffer player_hit() {
    Buffer b(0.22);
    // The tone drops to less than half its pitch, which makes a thud, and outlasts the noise burst
    // below.
    b.add(Note{0, 0.22, 200, 90, Wave::SoftSquare, 0.8, env(0.003, 0.02, 5), 30, 0.06});
    b.add(Noise{0, 0.15, 2500, 400, 0.5, env(0.002, 0.0, 5), false, 7});
    b.finish(0.42);
    return b;
}

Buffer game_over() {
    Buffer b(1.6);
    const double notes[] = {G4, E4, C4, A3, F3};
    for (int i = 0; i < 5; ++i) {
        // Notes start 0.22 apart and last 0.26, so each runs slightly into the next. The last is
        // held much longer and sags to 0.94 of its pitch, about a semitone.
        const double len = i == 4 ? 0.9 : 0.26;
        b.add(Note{0.22 * i, len, notes[i], notes[i] * (i == 4 ? 0.94 : 1.0), Wave::Triangle, 1.0,
                   env(0.01, 0.05, 4), 5, i == 4 ? 0.01 : 0.0});
        // A quieter voice an octave below each note. It does not bend with the last one, so the
        // two drift apart as the melody sags.
        b.add(Note{0.22 * i, len, notes[i] / 2, notes[i] / 2, Wave::SoftSquare, 0.25, env(0.01, 0.05, 5)});
    }
    b.finish(0.45);
    return b;
}

Buffer laser() {
    Buffer b(0.09);
    b.add(Note{0, 0.09, 1700, 520, Wave::Pulse25, 1.0, env(0.002, 0.0, 5)});
    b.finish(0.14);
    return b;
}

Buffer enemy_ball() {
    Buffer b(0.07);
    b.add(Note{0, 0.07, 700, 430, Wave::Triangle, 1.0, env(0.002, 0.0, 5)});
    b.finish(0.15);
    return b;
}

// A falling, wobbling bloop: the beamer's ball must not sound like the
// player's own rising chirp.
Buffer green_ball() {
    Buffer b(0.14);
    b.add(Note{0, 0.14, 880, 330, Wave::Triangle, 1.0, env(0.003, 0.01, 4), 32, 0.07});
    // Half the frequency of the note above at both ends, so it follows the fall an octave lower,
    // and it stops earlier.
    b.add(Note{0, 0.1, 440, 165, Wave::Sine, 0.5, env(0.003, 0.0, 5)});
    b.finish(0.22);
    return b;
}

Buffer missile() {
    Buffer b(0.35);
    // Noise and tone both sweep upwards, unlike the falling zaps of the other shots, so a launch
    // can be told apart by ear.
    b.add(Noise{0, 0.35, 900, 2400, 1.0, env(0.03, 0.05, 5), false, 11});
    b.add(Note{0, 0.3, 180, 520, Wave::Saw, 0.25, env(0.02, 0.0, 5)});
    b.finish(0.22);
    return b;
}

Buffer boss_shot() {
    Buffer b(0.06);
    b.add(Note{0, 0.06, 260, 190, Wave::SoftSquare, 1.0, env(0.002, 0.0, 5)});
    b.finish(0.11);
    return b;
}

Buffer boss_ring() {
    Buffer b(0.45);
    b.add(Note{0, 0.45, 900, 220, Wave::Triangle, 1.0, env(0.005, 0.02, 4)});
    // Stays about a fourth above the first note throughout: 1200 to 900 and 293 to 220 are both
    // close to 4:3. Changing one end of either sweep alone would make the interval slide.
    b.add(Note{0, 0.45, 1200, 293, Wave::Triangle, 0.6, env(0.005, 0.02, 4)});
    b.add(Note{0, 0.4, 110, 70, Wave::Sine, 0.8, env(0.005, 0.0, 4)});
    b.add(Noise{0, 0.2, 5000, 1500, 0.3, env(0.003, 0.0, 5), false, 13});
    b.finish(0.36);
    return b;
}

Buffer pop() {
    Buffer b(0.1);
    b.add(Note{0, 0.08, 520, 140, Wave::Sine, 1.0, env(0.001, 0.0, 5)});
    b.add(Noise{0, 0.05, 3500, 1200, 0.8, env(0.001, 0.0, 5), false, 17});
    b.finish(0.36);
    return b;
}

Buffer bang() {
    Buffer b(0.5);
    // Longer and deeper than pop: the noise runs for the whole half second while a low tone sinks
    // under it.
    b.add(Noise{0, 0.5, 2200, 250, 1.0, env(0.002, 0.03, 5), false, 19});
    b.add(Note{0, 0.35, 130, 38, Wave::Sine, 0.9, env(0.002, 0.02, 4)});
    b.finish(0.5);
    return b;
}

Buffer ring_explosion() {
    Buffer b(0.4);
    // Four pings for the four rings, climbing like sparks flying out.
    const double pings[] = {1568, 2093, 2637, 3136};
    for (int i = 0; i < 4; ++i) {
        // Pings start 0.035 apart but last 0.25, so they overlap into a shimmer. The gain steps
        // down from 1.0 to 0.55 as they climb, and the last one ends at 0.355, inside the 0.4
        // buffer.
        b.add(Note{0.035 * i, 0.25, pings[i], pings[i] * 1.02, Wave::Sine, 1.0 - 0.15 * i, env(0.002, 0.0, 7)});
    }
    b.finish(0.2);
    return b;
}

Buffer wave_banner() {
    Buffer b(0.5);
    b.add(Note{0, 0.25, C5, C5, Wave::Triangle, 1.0, env(0.005, 0.03, 5)});
    // Enters while the first note is still sounding and ends at 0.12 + 0.38 = 0.5, the length of
    // the buffer, so these numbers have to change together.
    b.add(Note{0.12, 0.38, G5, G5, Wave::Triangle, 1.0, env(0.005, 0.05, 5)});
    b.add(Note{0.12, 0.38, G5 * 2, G5 * 2, Wave::Sine, 0.2, env(0.005, 0.05, 6)});
    b.finish(0.3);
    return b;
}

Buffer boss_arrive() {
    Buffer b(2.4);
    // A low swell that rises a little as the boss comes down.
    Note drone{0, 2.4, 55, 62, Wave::Saw, 0.6, env(1.2, 0.4, 4), 0.7, 0.01};
    b.add(drone);
    // The same note is reused as a second voice a fifth higher, as 82.4 to 55 and 93 to 62 are
    // both about 3:2. It keeps the first voice's timing and envelope, so the two swell together.
    drone.f0 = 82.4;
    drone.f1 = 93;
    drone.gain = 0.4;
    b.add(drone);
    b.add(Noise{0, 2.4, 300, 900, 0.7, env(1.4, 0.3, 4), false, 23});
    b.finish(0.45);
    return b;
}

Buffer boss_phase() {
    Buffer b(0.62);
    for (int i = 0; i < 4; ++i) {
        // Alternates between two pitches about a fourth apart, like a siren. Four notes of 0.15
        // take 0.6 and fit the buffer of 0.62.
        const double f = i % 2 == 0 ? 466.16 : 349.23;
        b.add(Note{0.15 * i, 0.15, f, f, Wave::SoftSquare, 1.0, env(0.005, 0.08, 3)});
    }
    b.finish(0.22);
    return b;
}

Buffer boss_death() {
    Buffer b(2.2);
    b.add(Noise{0, 2.2, 3000, 120, 1.0, env(0.003, 0.1, 5), false, 29});
    b.add(Note{0, 1.6, 220, 28, Wave::Sine, 0.9, env(0.003, 0.05, 4)});
    // Secondary blasts.
    for (int i = 1; i <= 3; ++i) {
        // The blasts start at 0.25, 0.5 and 0.75 and each last 0.5, so they overlap one another on
        // top of the long main burst.
        b.add(Noise{0.25 * i, 0.5, 1800, 200, 0.7, env(0.002, 0.0, 5), false, static_cast<std::uint32_t>(31 + i)});
    }
    b.finish(0.6);
    return b;
}

Buffer won() {
    Buffer b(1.8);
    const double notes[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) {
        const double len = i == 3 ? 1.2 : 0.2;
        b.add(Note{0.14 * i, len, notes[i], notes[i], Wave::SoftSquare, 0.5, env(0.005, 0.05, i == 3 ? 4 : 5),
                   i == 3 ? 5.5 : 0, i == 3 ? 0.006 : 0});
        b.add(Note{0.14 * i, len, notes[i], notes[i], Wave::Triangle, 0.8, env(0.005, 0.05, 5)});
    }
    // 0.42 is 0.14 * 3, the moment the final C6 starts, so these two notes turn it into a chord.
    // If the step between the notes changes, this start time must change too.
    b.add(Note{0.42, 1.3, C4, C4, Wave::Triangle, 0.6, env(0.01, 0.1, 4)});
    b.add(Note{0.42, 1.3, G4, G4, Wave::Triangle, 0.4, env(0.01, 0.1, 4)});
    b.finish(0.45);
    return b;
}

Buffer menu_select() {
    Buffer b(0.06);
    b.add(Note{0, 0.06, 880, 900, Wave::Triangle, 1.0, env(0.002, 0.01, 5)});
    b.finish(0.22);
    return b;
}

// Softer than the boss's arrival, and a little after the click that chose
// the tile, so the two do not pile up.
Buffer game_start() {
    Buffer b(0.46);
    const double notes[] = {C5, G5, C6};
    for (int i = 0; i < 3; ++i) {
        // The last note starts at 0.06 + 0.14 = 0.2 and lasts 0.26, ending exactly at the buffer's
        // 0.46. A longer delay or step needs a longer buffer.
        b.add(Note{0.06 + 0.07 * i, i == 2 ? 0.26 : 0.1, notes[i], notes[i], Wave::Triangle, 0.7, env(0.003, 0.02, 5)});
        b.add(Note{0.06 + 0.07 * i, i == 2 ? 0.26 : 0.1, notes[i], notes[i], Wave::SoftSquare, 0.15, env(0.003, 0.02, 6)});
    }
    b.finish(0.2);
    return b;
}

Buffer key_typed() {
    Buffer b(0.03);
    b.add(Note{0, 0.03, 1900, 1500, Wave::Triangle, 1.0, env(0.001, 0.0, 6)});
    // Covers only the first third of the tone, as the tap of the key.
    b.add(Noise{0, 0.01, 8000, 8000, 0.5, env(0.0005, 0.0, 4), true, 37});
    b.finish(0.18);
    return b;
}

Buffer screenshot() {
    Buffer b(0.16);
    // The two clicks of a shutter.
    b.add(Noise{0, 0.03, 4000, 4000, 1.0, env(0.001, 0.0, 6), true, 41});
    // Follows the end of the first click after a gap of 0.04, so the ear hears two events. Lower
    // noise and the short tone below make it differ from the first.
    b.add(Noise{0.07, 0.05, 2500, 2500, 0.8, env(0.001, 0.0, 6), true, 43});
    b.add(Note{0.07, 0.05, 1200, 900, Wave::Sine, 0.3, env(0.001, 0.0, 6)});
    b.finish(0.28);
    return b;
}

// In the order of Sound.
const std::function<Buffer()> makers[sound_count] = {
    ball_create, ball_release, ball_strike, shield_block, player_hit, game_over, laser, enemy_ball,
    green_ball,  missile,      boss_shot,   boss_ring,    pop,        bang,      ring_explosion, wave_banner,
    boss_arrive, boss_phase,   boss_death,  won,          menu_select, game_start, key_typed,    screenshot,
};

}  // namespace
}  // namespace ombrast::sounds

// Returns 2 for wrong usage and 1 at the first file that cannot be written, leaving the files
// written before it in place.
int main(int argc, char** argv) {
    using namespace ombrast;
    if (argc != 2) {
        std::fputs("usage: make_sounds DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Sounds";
    std::error_code ec;
    // The overload with an error code does not throw, and a directory that already exists is no
    // error, so the tool can be run again over its own output.
    std::filesystem::create_directories(dir, ec);
    // Names and makers are paired only by index, so both must keep the order of Sound. If
    // sound_count grows without a new maker, the spare slot holds an empty function, which still
    // compiles but throws std::bad_function_call when called here.
    for (int i = 0; i < sound_count; ++i) {
        const std::string path = (dir / (std::string(sound_names[static_cast<std::size_t>(i)]) + ".wav")).string();
        if (!sounds::write_wav(path, sounds::makers[i]().samples())) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

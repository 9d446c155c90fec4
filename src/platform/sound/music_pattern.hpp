#pragma once
// The music's pattern files: a track is a text of voices and their steps,
// played by the sequencer (sequencer.hpp) as the game runs. The game's tracks
// are written at build time by tools/music/; a player replaces one by
// dropping in a file of the same name. The text:
//
//     # a comment runs from a word's # to the end of its line
//     tempo 104            beats a minute, 40..240
//     beats 4              beats a bar, 1..16
//     steps 4              steps a beat, 1..8
//     voice bass saw level=0.3 pan=-0.2 layer=0 attack=4 decay=250 sustain=0.4 release=60 cutoff=900
//     bass: A1 - . A2 | C2 - . C3      steps of a voice, appended in order
//
// Waves: sine, triangle, square, saw, noise (a band of noise around the
// note), kick (a sine falling onto the note). Keys of a voice, all optional:
// level 0..1, pan -1 (left)..1, layer 0..3 (the voice plays from that
// intensity of the game up), attack, decay and release in ms (1..10000),
// sustain 0..1 (the level the decay settles at), cutoff in Hz (a low-pass,
// 0: none). A step is a note (C0..G9, with # or b: C#4, Bb2), '.' (silence:
// the note before is released) or '-' (the note before holds); '|' marks a
// bar and is skipped. The track loops after its longest voice, rounded up to
// whole bars; a shorter voice repeats on its own.
//
// Everything is bounded, so an odd or hostile file is refused with a reason.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrast::platform {

constexpr std::size_t max_pattern_bytes = 64 * 1024;
constexpr int max_pattern_voices = 16;
constexpr int max_voice_steps = 4096;
constexpr int music_layers = 4;  // intensities 0..3

enum class MusicWave : std::uint8_t { Sine, Triangle, Square, Saw, Noise, Kick };

constexpr std::int8_t step_rest = -1;  // the note before is released
constexpr std::int8_t step_hold = -2;  // the note before goes on

struct PatternVoice {
    std::string name;
    MusicWave wave = MusicWave::Sine;
    float level = 0.3f;
    float pan = 0.0f;
    int layer = 0;
    float attack_ms = 5, decay_ms = 300, sustain = 0.5f, release_ms = 80;
    float cutoff_hz = 0;
    std::vector<std::int8_t> steps;  // MIDI note numbers 12..127 (C0 = 12), step_rest, step_hold
};

struct MusicPattern {
    int tempo = 120;
    int beats = 4;
    int steps_per_beat = 4;
    std::vector<PatternVoice> voices;

    int steps_per_bar() const { return beats * steps_per_beat; }
    // Steps of one pass: the longest voice, rounded up to whole bars.
    int loop_steps() const;
};

// The pattern, or nothing with the reason in error ("line 3: ...").
std::optional<MusicPattern> parse_pattern(std::string_view text, std::string& error);

// Reads a regular file of at most max_pattern_bytes and parses it; nothing
// when it is missing (error left empty) or cannot be read or parsed (the
// reason in error).
std::optional<MusicPattern> load_pattern(const std::string& path, std::string& error);

}  // namespace ombrast::platform

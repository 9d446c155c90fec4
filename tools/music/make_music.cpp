// Composes the game's music into DIR/Music/NAME.txt, pattern files the game's
// sequencer plays (src/platform/sound/music_pattern.hpp says how they read):
//   make_music DIR
// Each track is built from a chord progression: held chords for a pad, a
// bass on the roots, an arpeggio over the chord, drums, and a written tune,
// each voice on the layer of the game's intensity from which it plays.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int steps_per_bar = 16;  // sixteenth notes of a 4/4 bar

struct Chord {
    int root;   // MIDI note of the root in the bass's octave
    bool minor;
};

std::string note_name(int midi) {
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return names[midi % 12] + std::to_string(midi / 12 - 1);
}

// The three notes of a chord from its root, then the octave above.
std::vector<int> tones(const Chord& c) { return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7, c.root + 12}; }

class Track {
public:
    Track(std::string title, int tempo) : text_("# " + title + "\ntempo " + std::to_string(tempo) + "\nbeats 4\nsteps 4\n") {}

    // A voice, then its steps bar by bar: bar(i) gives the 16 steps of bar i
    // (a MIDI note, rest or hold each).
    void voice(const std::string& name, const std::string& settings, int bars, const std::function<std::vector<int>(int)>& bar) {
        text_ += "voice " + name + " " + settings + "\n";
        for (int b = 0; b < bars; ++b) {
            std::string line = name + ":";
            for (int step : bar(b)) line += " " + (step == rest ? std::string(".") : step == hold ? "-" : note_name(step));
            steps_ += line + "\n";
        }
    }
    std::string text() const { return text_ + steps_; }

    static constexpr int rest = -1, hold = -2;

private:
    std::string text_, steps_;
};

using Bar = std::vector<int>;
constexpr int R = Track::rest, H = Track::hold;

// One note held through the bar.
Bar held(int note) {
    Bar b(steps_per_bar, H);
    b[0] = note;
    return b;
}

// Hits at the given steps of every bar, each cut short after the hit.
Bar hits(int note, std::initializer_list<int> at) {
    Bar b(steps_per_bar, R);
    for (int s : at) b[static_cast<std::size_t>(s)] = note;
    return b;
}

// The chord's tones up and down, every `every` steps, `octaves` above the root.
Bar arpeggio(const Chord& c, int octaves, int every, const std::vector<int>& order) {
    const std::vector<int> t = tones(c);
    Bar b(steps_per_bar, H);
    for (int s = 0, i = 0; s < steps_per_bar; s += every, ++i) {
        b[static_cast<std::size_t>(s)] = t[static_cast<std::size_t>(order[static_cast<std::size_t>(i) % order.size()])] + 12 * octaves;
    }
    return b;
}

// A written tune, bar by bar: MIDI notes, R and H.
Bar tune(const std::vector<std::vector<int>>& bars, int b) { return bars[static_cast<std::size_t>(b) % bars.size()]; }

// The menu: A minor, 92 beats a minute, eight bars (about 21 s) of
// Am F C G Am F Dm E: a slow pad, a soft bass, a quiet arpeggio and a hat,
// nothing that presses.
std::string menu() {
    const std::vector<Chord> chords = {{45, true}, {41, false}, {48, false}, {43, false},
                                       {45, true}, {41, false}, {50, true},  {40, false}};
    Track t("menu theme: A minor, 92 bpm, 8 bars; pad, bass, arpeggio, hat", 92);
    const int bars = static_cast<int>(chords.size());
    const auto chord = [&](int b) { return chords[static_cast<std::size_t>(b)]; };
    for (int k = 0; k < 3; ++k) {
        t.voice("pad" + std::to_string(k), "triangle level=0.16 pan=" + std::string(k == 0 ? "-0.5" : k == 1 ? "0.5" : "0") +
                    " attack=400 decay=2000 sustain=0.7 release=600 cutoff=1800",
                bars, [&, k](int b) { return held(tones(chord(b))[static_cast<std::size_t>(k)] + 12); });
    }
    t.voice("bass", "sine level=0.45 pan=0 attack=10 decay=900 sustain=0.5 release=200", bars, [&](int b) {
        Bar bar = held(chord(b).root - 12);
        bar[10] = chord(b).root;
        return bar;
    });
    t.voice("arp", "square level=0.07 pan=0.3 attack=5 decay=220 sustain=0.1 release=120 cutoff=2200", bars,
            [&](int b) { return arpeggio(chord(b), 1, 2, {0, 1, 2, 3, 2, 1, 0, 2}); });
    t.voice("hat", "noise level=0.05 pan=-0.3 attack=1 decay=35 sustain=0 release=30", bars,
            [](int) { return hits(100, {2, 6, 10, 14}); });
    return t.text();
}

// The game: D minor, 128 beats a minute, eight bars (15 s) of Dm Bb F C Dm Bb
// Gm A. Layer 0 (the first waves) is a pad and a pulsing bass; layer 1 adds
// the kick and hats; layer 2 an arpeggio and the snare; layer 3, which only
// the endless game reaches, a tune on a saw lead and the bass's octave.
std::string waves() {
    const std::vector<Chord> chords = {{38, true}, {46, false}, {41, false}, {48, false},
                                       {38, true}, {46, false}, {43, true},  {45, false}};
    Track t("game theme: D minor, 128 bpm, 8 bars; layers: pad+bass, drums, arpeggio+snare, lead", 128);
    const int bars = static_cast<int>(chords.size());
    const auto chord = [&](int b) { return chords[static_cast<std::size_t>(b)]; };
    for (int k = 0; k < 2; ++k) {
        t.voice("pad" + std::to_string(k), "saw level=0.09 pan=" + std::string(k == 0 ? "-0.6" : "0.6") +
                    " attack=300 decay=1500 sustain=0.8 release=300 cutoff=900",
                bars, [&, k](int b) { return held(tones(chord(b))[static_cast<std::size_t>(k + 1)] + 12); });
    }
    t.voice("bass", "saw level=0.30 pan=0 attack=4 decay=160 sustain=0.35 release=50 cutoff=700", bars, [&](int b) {
        Bar bar(steps_per_bar, R);
        for (int s = 0; s < steps_per_bar; s += 2) bar[static_cast<std::size_t>(s)] = chord(b).root - 12;
        return bar;
    });
    t.voice("kick", "kick level=0.55 pan=0 layer=1 attack=1 decay=180 sustain=0 release=80", bars,
            [](int) { return hits(31, {0, 4, 8, 12}); });
    t.voice("hat", "noise level=0.06 pan=0.4 layer=1 attack=1 decay=30 sustain=0 release=25", bars,
            [](int) { return hits(104, {2, 6, 10, 14}); });
    t.voice("snare", "noise level=0.16 pan=-0.1 layer=2 attack=1 decay=110 sustain=0 release=60", bars,
            [](int) { return hits(78, {4, 12}); });
    t.voice("arp", "square level=0.06 pan=-0.4 layer=2 attack=3 decay=120 sustain=0.2 release=60 cutoff=3000", bars,
            [&](int b) { return arpeggio(chord(b), 2, 1, {0, 1, 2, 3}); });
    t.voice("octave", "square level=0.10 pan=0.2 layer=3 attack=3 decay=120 sustain=0.3 release=40 cutoff=1200", bars,
            [&](int b) {
                Bar bar(steps_per_bar, R);
                for (int s = 1; s < steps_per_bar; s += 2) bar[static_cast<std::size_t>(s)] = chord(b).root;
                return bar;
            });
    // The tune: D minor, two bars a phrase, answered a fourth higher.
    const std::vector<std::vector<int>> lead = {
        {74, H, H, R, 72, H, 74, H, 77, H, H, H, 76, H, 74, H},
        {70, H, H, H, H, H, R, R, 69, H, 70, H, 72, H, H, R},
        {72, H, H, R, 69, H, 72, H, 76, H, H, H, 74, H, 72, H},
        {72, H, H, H, H, H, R, R, 67, H, 69, H, 72, H, H, R},
        {74, H, H, R, 72, H, 74, H, 77, H, H, H, 79, H, 77, H},
        {77, H, 74, H, 70, H, H, H, 74, H, 77, H, 82, H, H, R},
        {79, H, H, H, 77, H, 74, H, 70, H, 74, H, 79, H, 77, H},
        {76, H, H, H, H, H, H, H, 73, H, H, H, H, H, R, R}};
    t.voice("lead", "saw level=0.10 pan=0.1 layer=3 attack=15 decay=400 sustain=0.6 release=120 cutoff=2600", bars,
            [&](int b) { return tune(lead, b); });
    return t.text();
}

// The boss: E minor with the Phrygian F, 140 beats a minute, four bars (7 s)
// of E F E D: a driving sixteenth bass and the kick from the start, a dark
// pad; layer 1 (phase 3) hats and snare, layer 2 a fast arpeggio, layer 3
// (the last phase) stabs of the chord high above.
std::string boss() {
    const std::vector<Chord> chords = {{40, true}, {41, false}, {40, true}, {38, false}};
    Track t("boss theme: E Phrygian, 140 bpm, 4 bars; bass+kick+pad, drums, arpeggio, stabs", 140);
    const int bars = static_cast<int>(chords.size());
    const auto chord = [&](int b) { return chords[static_cast<std::size_t>(b)]; };
    t.voice("bass", "saw level=0.20 pan=0 attack=2 decay=90 sustain=0.3 release=30 cutoff=600", bars, [&](int b) {
        Bar bar(steps_per_bar, 0);
        for (int s = 0; s < steps_per_bar; ++s) bar[static_cast<std::size_t>(s)] = chord(b).root - 12 + (s % 4 == 3 ? 12 : 0);
        return bar;
    });
    t.voice("kick", "kick level=0.45 pan=0 attack=1 decay=160 sustain=0 release=60", bars,
            [](int) { return hits(31, {0, 4, 8, 10, 12}); });
    for (int k = 0; k < 2; ++k) {
        t.voice("pad" + std::to_string(k), "saw level=0.06 pan=" + std::string(k == 0 ? "-0.7" : "0.7") +
                    " attack=500 decay=2000 sustain=0.8 release=400 cutoff=700",
                bars, [&, k](int b) { return held(tones(chord(b))[static_cast<std::size_t>(k == 0 ? 0 : 2)] + 24); });
    }
    t.voice("hat", "noise level=0.05 pan=0.5 layer=1 attack=1 decay=25 sustain=0 release=20", bars,
            [](int) { return hits(104, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}); });
    t.voice("snare", "noise level=0.14 pan=-0.2 layer=1 attack=1 decay=120 sustain=0 release=60", bars,
            [](int) { return hits(78, {4, 12}); });
    t.voice("arp", "square level=0.05 pan=-0.5 layer=2 attack=2 decay=80 sustain=0.2 release=40 cutoff=3500", bars,
            [&](int b) { return arpeggio(chord(b), 2, 1, {0, 2, 1, 3, 2, 1}); });
    t.voice("stab", "square level=0.08 pan=0.4 layer=3 attack=2 decay=150 sustain=0 release=60 cutoff=2500", bars,
            [&](int b) { return hits(tones(chord(b))[2] + 36, {0, 3, 6, 10, 13}); });
    return t.text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_music DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Music";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::pair<const char*, std::string> tracks[] = {{"menu", menu()}, {"waves", waves()}, {"boss", boss()}};
    for (const auto& [name, text] : tracks) {
        const std::filesystem::path path = dir / (std::string(name) + ".txt");
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "make_music: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}

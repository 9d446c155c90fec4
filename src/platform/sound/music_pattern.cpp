/*
 * Turns the text of a music pattern into a MusicPattern, or into nothing plus an error message.
 * The text is read in one pass: each line loses its comment, is split into words, and its first
 * word decides whether it is a setting, a voice or a run of steps. Settings must stand before the
 * first voice, and a voice before its own steps, because each line is checked against what the
 * lines above it have built. The first bad line ends the parse and the half-built pattern is
 * dropped. Loading from a path puts the file's text through the same parser.
 */
#include "platform/sound/music_pattern.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/base/decimal.hpp"
#include "platform/files/files.hpp"

namespace ombrast::platform {
namespace {

// The words are views into the line, so they are valid only as long as the text behind it. Blanks
// at the end of a line give no empty word, so every word has at least one character.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A comment starts at a '#' that begins a word (a sharp, as in C#4, does not).
std::size_t comment_at(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
    }
    return line.size();
}

// Both limits are included; a failed parse and a number out of range look the same to the caller.
std::optional<int> whole_number(std::string_view s, int low, int high) {
    const auto v = parse_decimal<int>(s, low < 0);
    if (!v || *v < low || *v > high) return std::nullopt;
    return v;
}

// A plain decimal such as -0.7 or 500: a sign, digits, a point and digits.
// Read digit by digit rather than by the library, which not every C++
// library the game is built with can do for floats.
std::optional<double> plain_decimal(std::string_view s) {
    constexpr std::size_t max_digits = 15;  // every such number is exact in a double
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Without a point, find gives npos and substr takes all of the rest as the whole part. "5."
    // and ".5" both pass, a lone "." or "-" has no digits and is refused, and a second point lands
    // in the fraction, where it fails the digit test.
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    if (whole.size() + fraction.size() == 0 || whole.size() + fraction.size() > max_digits) return std::nullopt;
    double digits = 0;
    double scale = 1;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        digits = digits * 10 + (c - '0');
    }
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        digits = digits * 10 + (c - '0');
        scale *= 10;
    }
    // Dividing once at the end rounds once: -0.7 gives digits 7 and scale 10, then 0.7, then the
    // sign.
    const double v = digits / scale;
    return negative ? -v : v;
}

// The range is tested on the double, before the narrowing to float can round a value onto a limit.
std::optional<float> real_number(std::string_view s, float low, float high) {
    const std::optional<double> v = plain_decimal(s);
    if (!v || *v < low || *v > high) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<MusicWave> wave_named(std::string_view s) {
    constexpr std::pair<std::string_view, MusicWave> waves[] = {
        {"sine", MusicWave::Sine},   {"triangle", MusicWave::Triangle}, {"square", MusicWave::Square},
        {"saw", MusicWave::Saw},     {"noise", MusicWave::Noise},       {"kick", MusicWave::Kick}};
    for (const auto& [name, wave] : waves) {
        if (s == name) return wave;
    }
    return std::nullopt;
}

// A note name: C0 is MIDI 12, A4 (440 Hz) 69, G9 127.
std::optional<std::int8_t> note_named(std::string_view s) {
    constexpr int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s.size() > 3 || s[0] < 'A' || s[0] > 'G') return std::nullopt;
    int note = semitones[s[0] - 'A'];
    std::size_t at = 1;
    // The index moves past the sharp or flat, so the next test wants exactly one digit left: "C#"
    // alone is refused there.
    if (s[at] == '#' || s[at] == 'b') note += s[at++] == '#' ? 1 : -1;
    if (at + 1 != s.size() || s[at] < '0' || s[at] > '9') return std::nullopt;
    // C#4 is 12 * (4 + 1) + 1 = 61. Cb4 gives 59, the same as B3, while Cb0 (11) and G#9 (128)
    // fall outside the range tested next.
    const int midi = 12 * (s[at] - '0' + 1) + note;
    if (midi < 12 || midi > 127) return std::nullopt;
    return static_cast<std::int8_t>(midi);
}

// Sets one key=value of a voice; an unknown key or a value out of range returns false and leaves
// the voice as it was. A key given twice keeps its last value.
bool set_key(PatternVoice& v, std::string_view key, std::string_view value) {
    std::optional<float> f;
    if (key == "layer") {
        const auto layer = whole_number(value, 0, music_layers - 1);
        if (layer) v.layer = *layer;
        return layer.has_value();
    }
    struct Key {
        std::string_view name;
        float PatternVoice::*field;
        float low, high;
    };
    constexpr Key keys[] = {{"level", &PatternVoice::level, 0, 1},          {"pan", &PatternVoice::pan, -1, 1},
                            {"attack", &PatternVoice::attack_ms, 1, 10000}, {"decay", &PatternVoice::decay_ms, 1, 10000},
                            {"sustain", &PatternVoice::sustain, 0, 1},      {"release", &PatternVoice::release_ms, 1, 10000},
                            {"cutoff", &PatternVoice::cutoff_hz, 0, 20000}};
    for (const Key& k : keys) {
        if (key != k.name) continue;
        f = real_number(value, k.low, k.high);
        if (f) v.*k.field = *f;
        return f.has_value();
    }
    return false;
}

// Good for one run: the pattern is moved out at the end, so a second text needs a new Parser.
class Parser {
public:
    std::optional<MusicPattern> run(std::string_view text, std::string& error) {
        std::size_t at = 0;
        // The test is <=, so an empty text still makes one pass and then fails for having no
        // voice; a newline at the end only adds one empty line, which take() accepts.
        for (int number = 1; at <= text.size(); ++number) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(at, end - at);
            line = line.substr(0, comment_at(line));
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!take(words_of(line))) {
                error = "line " + std::to_string(number) + ": " + why_;
                return std::nullopt;
            }
            at = end + 1;
        }
        if (pattern_.voices.empty()) {
            error = "no voice";
            return std::nullopt;
        }
        return std::move(pattern_);
    }

private:
    // Returns false so that a caller can record the reason and give up in one statement; run()
    // puts the line number in front.
    bool fail(std::string why) {
        why_ = std::move(why);
        return false;
    }

    bool take(const std::vector<std::string_view>& w) {
        if (w.empty()) return true;
        if (w[0] == "tempo" || w[0] == "beats" || w[0] == "steps") return setting(w);
        if (w[0] == "voice") return voice(w);
        // Tested after the fixed words, which have no colon, so a voice named "tempo" can still
        // have its steps under "tempo:".
        if (w[0].back() == ':') return steps(w);
        return fail("unknown word " + std::string(w[0]));
    }

    bool setting(const std::vector<std::string_view>& w) {
        if (!pattern_.voices.empty()) return fail(std::string(w[0]) + " comes before the voices");
        const bool tempo = w[0] == "tempo";
        const auto v = w.size() == 2 ? whole_number(w[1], tempo ? 40 : 1, tempo ? 240 : (w[0] == "beats" ? 16 : 8))
                                     : std::nullopt;
        if (!v) return fail("bad " + std::string(w[0]));
        (tempo ? pattern_.tempo : w[0] == "beats" ? pattern_.beats : pattern_.steps_per_beat) = *v;
        return true;
    }

    bool voice(const std::vector<std::string_view>& w) {
        if (w.size() < 3) return fail("a voice needs a name and a wave");
        if (static_cast<int>(pattern_.voices.size()) >= max_pattern_voices) return fail("too many voices");
        if (w[1].size() > 16 || find(w[1]) != nullptr) return fail("bad or second voice " + std::string(w[1]));
        // Built apart and added only once every setting has been accepted.
        PatternVoice v;
        v.name = w[1];
        const auto wave = wave_named(w[2]);
        if (!wave) return fail("unknown wave " + std::string(w[2]));
        v.wave = *wave;
        for (std::size_t i = 3; i < w.size(); ++i) {
            const std::size_t eq = w[i].find('=');
            if (eq == std::string_view::npos || !set_key(v, w[i].substr(0, eq), w[i].substr(eq + 1))) {
                return fail("bad setting " + std::string(w[i]));
            }
        }
        pattern_.voices.push_back(std::move(v));
        return true;
    }

    // Appends to the voice's steps, so a long part can go on over several lines. A "|" is only for
    // the reader: it adds no step and its place is not checked.
    bool steps(const std::vector<std::string_view>& w) {
        PatternVoice* v = find(w[0].substr(0, w[0].size() - 1));
        if (v == nullptr) return fail("steps of an unknown voice " + std::string(w[0]));
        for (std::size_t i = 1; i < w.size(); ++i) {
            std::int8_t step = 0;
            if (w[i] == "|") continue;
            if (w[i] == ".") {
                step = step_rest;
            } else if (w[i] == "-") {
                step = step_hold;
            } else if (const auto note = note_named(w[i])) {
                step = *note;
            } else {
                return fail("bad step " + std::string(w[i]));
            }
            if (static_cast<int>(v->steps.size()) >= max_voice_steps) return fail("too many steps");
            v->steps.push_back(step);
        }
        return true;
    }

    // The pointer goes into the vector of voices, and adding a voice can move them: use it within
    // the current line only.
    PatternVoice* find(std::string_view name) {
        for (PatternVoice& v : pattern_.voices) {
            if (v.name == name) return &v;
        }
        return nullptr;
    }

    MusicPattern pattern_;
    std::string why_;
};

}  // namespace

// The longest voice rounded up to whole bars: with 16 steps to a bar, 17 steps give (17 + 15) / 16
// * 16 = 32, and 16 stay 16. Starting from 1 makes a pattern without steps one bar long, not zero.
int MusicPattern::loop_steps() const {
    int longest = 1;
    for (const PatternVoice& v : voices) longest = std::max(longest, static_cast<int>(v.steps.size()));
    const int bar = steps_per_bar();
    return (longest + bar - 1) / bar * bar;
}

std::optional<MusicPattern> parse_pattern(std::string_view text, std::string& error) {
    if (text.size() > max_pattern_bytes) {
        error = "larger than " + std::to_string(max_pattern_bytes) + " bytes";
        return std::nullopt;
    }
    return Parser().run(text, error);
}

// A missing file returns nothing with an empty error, which lets the caller tell it from a file
// that cannot be read or parsed.
std::optional<MusicPattern> load_pattern(const std::string& path, std::string& error) {
    error.clear();
    std::string reason;
    const auto text = read_regular_file(path, max_pattern_bytes, reason);
    if (!text) {
        std::error_code ec;
        // The form with an error code does not throw; when the status itself cannot be had, the
        // type is not not_found and the reason is reported.
        if (std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found) error = reason;
        return std::nullopt;
    }
    return parse_pattern(*text, error);
}

}  // namespace ombrast::platform

/*
 * Converts the player's settings between key=value lines and the Settings record, and loads and
 * saves them through the player's files. One table, known_keys, drives both directions: parsing
 * finds a row by its key and calls its reader, saving walks the rows and calls their writers.
 * Lines that match no row travel along in other_lines. Bad values end up as warnings, which
 * loading prints to stderr.
 */
#include "state/settings.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/base/decimal.hpp"

namespace ombrast {
namespace {

constexpr std::string_view blanks = " \t";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // Some non-blank character exists here, so the backward search can't fail.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Converts A to Z only, so other bytes, such as Windows-1252 umlauts, pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::optional<int> whole_number(std::string_view text, int low, int high) {
    const auto value = parse_decimal<int>(text, low < 0);
    // A number outside the range is refused, not clamped: 101 for a volume counts as a bad value.
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

std::optional<bool> yes_no(std::string_view text) {
    const std::string word = lower(text);
    if (word == "yes" || word == "1" || word == "true") return true;
    if (word == "no" || word == "0" || word == "false") return false;
    return std::nullopt;
}

// One known key: reads its value into the settings; false when the value is bad.
struct KnownKey {
    const char* key;
    bool (*read)(Settings&, std::string_view);
    std::string (*write)(const Settings&);
    const char* expected;  // for the warning
};

bool read_number(int& field, std::string_view v, int low, int high) {
    const auto n = whole_number(v, low, high);
    // The field is written only when the value is valid; the result tells the parser whether to
    // warn.
    if (n) field = *n;
    return n.has_value();
}

bool read_flag(bool& field, std::string_view v) {
    const auto b = yes_no(v);
    if (b) field = *b;
    return b.has_value();
}

// The row order is the order of the saved lines. The array size must match the number of rows: a
// missing row would leave a null key for find_key to compare with. The expected texts are written
// by hand, so they have to follow the limits in the header.
const std::array<KnownKey, 8> known_keys{{
    {"effects_volume", [](Settings& s, std::string_view v) { return read_number(s.effects_volume, v, 0, volume_max); },
     [](const Settings& s) { return std::to_string(s.effects_volume); }, "0 to 100"},
    {"music_volume", [](Settings& s, std::string_view v) { return read_number(s.music_volume, v, 0, volume_max); },
     [](const Settings& s) { return std::to_string(s.music_volume); }, "0 to 100"},
    {"fullscreen", [](Settings& s, std::string_view v) { return read_flag(s.fullscreen, v); },
     [](const Settings& s) { return std::string(s.fullscreen ? "yes" : "no"); }, "yes or no"},
    {"language",
     [](Settings& s, std::string_view v) {
         // The comma expression clears the choice and returns true. An empty optional stands for
         // "system", and the writer below turns it back into that word.
         if (lower(v) == "system") return s.language = std::nullopt, true;
         const auto l = language_from_code(lower(v));
         if (l) s.language = l;
         return l.has_value();
     },
     [](const Settings& s) { return s.language ? std::string(language_code(*s.language)) : std::string("system"); },
     "de, en or system"},
    {"keyboard",
     [](Settings& s, std::string_view v) {
         if (lower(v) == "system") return s.layout = std::nullopt, true;
         const auto l = layout_from_name(lower(v));
         if (l) s.layout = l;
         return l.has_value();
     },
     [](const Settings& s) { return s.layout ? std::string(layout_name(*s.layout)) : std::string("system"); },
     "qwertz, qwerty, azerty or system"},
    {"pointer_speed",
     [](Settings& s, std::string_view v) {
         return read_number(s.pointer_speed, v, pointer_speed_min, pointer_speed_max);
     },
     [](const Settings& s) { return std::to_string(s.pointer_speed); }, "10 to 100"},
    {"dead_zone", [](Settings& s, std::string_view v) { return read_number(s.dead_zone, v, 0, dead_zone_max); },
     [](const Settings& s) { return std::to_string(s.dead_zone); }, "0 to 50"},
    {"reduce_flashing", [](Settings& s, std::string_view v) { return read_flag(s.reduce_flashing, v); },
     [](const Settings& s) { return std::string(s.reduce_flashing ? "yes" : "no"); }, "yes or no"},
}};

const KnownKey* find_key(std::string_view key) {
    for (const KnownKey& k : known_keys) {
        // Only the key from the file is lowered, so keys in the table must be lower case to be
        // found.
        if (lower(key) == k.key) return &k;
    }
    return nullptr;
}

}  // namespace

Settings parse_settings(const std::vector<std::string>& lines, std::vector<std::string>& warnings) {
    Settings settings;
    std::vector<const KnownKey*> seen;
    for (const std::string& line : lines) {
        const std::string_view text = trim(line);
        const std::size_t equals = text.find('=');
        // Splits at the first '='. A line without one, such as a plain comment, has no key and is
        // treated as unknown.
        const KnownKey* key = equals == std::string_view::npos ? nullptr : find_key(trim(text.substr(0, equals)));
        if (key == nullptr) {
            // Keeps the untrimmed line, so its indentation survives; blank lines are dropped.
            if (!text.empty()) settings.other_lines.push_back(line);
            continue;
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;  // the first line counts
        // Marked before the value is checked, so a bad first line also shuts out a later valid
        // one, and the setting keeps its default. Repeated lines don't go to other_lines and
        // vanish at the next save.
        seen.push_back(key);
        const std::string_view value = trim(text.substr(equals + 1));
        // The reader works on a copy, so a refused value can't leave the settings partly changed.
        Settings tried = settings;
        if (key->read(tried, value)) {
            settings = std::move(tried);
        } else {
            warnings.push_back(std::string(key->key) + "=" + std::string(value) + " is not " + key->expected +
                               "; the default stays");
        }
    }
    return settings;
}

std::vector<std::string> settings_lines(const Settings& settings) {
    std::vector<std::string> lines;
    for (const KnownKey& k : known_keys) lines.push_back(std::string(k.key) + "=" + k.write(settings));
    // Unknown lines follow the known keys in their old order, so a comment from the top of the
    // file moves below the settings.
    lines.insert(lines.end(), settings.other_lines.begin(), settings.other_lines.end());
    return lines;
}

Settings load_settings(const platform::Files& player_files) {
    std::vector<std::string> warnings;
    Settings settings = parse_settings(player_files.read_lines(settings_file), warnings);
    for (const std::string& w : warnings) {
        std::fprintf(stderr, "ombrast: %s: %s\n", player_files.resolve(settings_file).c_str(), w.c_str());
    }
    return settings;
}

bool save_settings(const platform::Files& player_files, const Settings& settings) {
    std::string error;
    if (player_files.replace_lines(settings_file, settings_lines(settings), &error)) return true;
    std::fprintf(stderr, "ombrast: %s: the settings were not saved: %s\n",
                 player_files.resolve(settings_file).c_str(), error.c_str());
    return false;
}

std::string_view language_code(Language language) { return language == Language::English ? "en" : "de"; }

// Matches exact lower-case codes. The settings reader lowers its text first; the locale lookup
// passes its text as it is.
std::optional<Language> language_from_code(std::string_view code) {
    if (code == "de") return Language::German;
    if (code == "en") return Language::English;
    return std::nullopt;
}

std::string_view layout_name(KeyLayout layout) {
    switch (layout) {
    case KeyLayout::Qwerty: return "qwerty";
    case KeyLayout::Azerty: return "azerty";
    // Leaves the switch for the shared return below, which gives the function a result on every
    // path.
    case KeyLayout::Qwertz: break;
    }
    return "qwertz";
}

// Must accept each name layout_name produces, or a saved layout would be refused at the next load.
std::optional<KeyLayout> layout_from_name(std::string_view name) {
    if (name == "qwertz") return KeyLayout::Qwertz;
    if (name == "qwerty") return KeyLayout::Qwerty;
    if (name == "azerty") return KeyLayout::Azerty;
    return std::nullopt;
}

}  // namespace ombrast

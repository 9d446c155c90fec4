#pragma once
// The player's settings, kept in Settings.txt among his files as key=value
// lines. None of them changes a simulated frame: they set how the game is
// drawn, heard, read and held. Lines the game does not know (a newer
// version's, the player's comments) are kept as they were and written back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.hpp"

namespace ombrast {

enum class Language { German, English };
// The keyboard a name is typed on; its key-map pair is in the data.
enum class KeyLayout { Qwertz, Qwerty, Azerty };

struct Settings {
    int effects_volume = 100;  // percent; 100 is the game's own level
    int music_volume = 100;    // percent; for the music, once there is music
    bool fullscreen = true;    // at start; --windowed wins for the run
    std::optional<Language> language;  // none: from the system's locale
    std::optional<KeyLayout> layout;   // none: from the layout the system reports
    int pointer_speed = 50;    // percent: a stick pushed fully crosses the screen in about a second at 50
    int dead_zone = 15;        // percent of the stick's travel that counts as rest
    bool reduce_flashing = false;  // white hit flashes and the brightest sparks dimmed
    std::vector<std::string> other_lines;  // lines of unknown keys, comments: written back as read
};

// Limits of the numbers the options screen offers and the file accepts.
constexpr int volume_max = 100;
constexpr int pointer_speed_min = 10, pointer_speed_max = 100;
constexpr int dead_zone_max = 50;

constexpr const char* settings_file = "Settings.txt";
// "weniger Blitzen" draws white flashes and white sparks at this fraction of their alpha.
constexpr int reduced_flash_divisor = 3;

// The settings of the file's lines. A value that is not valid for its key
// leaves that setting at its default and adds one line to warnings.
Settings parse_settings(const std::vector<std::string>& lines, std::vector<std::string>& warnings);
std::vector<std::string> settings_lines(const Settings& settings);

// A missing file gives the defaults; each bad value is named on stderr.
Settings load_settings(const platform::Files& player_files);
// Atomic, like the highscore table; false (the reason said on stderr) when it failed.
bool save_settings(const platform::Files& player_files, const Settings& settings);

std::string_view language_code(Language language);       // "de", "en"
std::optional<Language> language_from_code(std::string_view code);
std::string_view layout_name(KeyLayout layout);          // "qwertz", "qwerty", "azerty"
std::optional<KeyLayout> layout_from_name(std::string_view name);

}  // namespace ombrast

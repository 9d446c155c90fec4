/*
 * Checks that settings survive the trip between a Settings value, its text lines and the file in
 * the player's directory. parse_settings and settings_lines are tested in memory, load_settings
 * and save_settings through a temporary directory of their own. The text lines also serve as the
 * way to compare two Settings as a whole.
 */
#include "state/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"

namespace ombrast {
namespace {

TEST(Settings, EveryValueSurvivesASaveAndALoad) {
    const auto dir = testing::make_temp_dir("settings");
    // The values avoid the defaults checked in the next test, such as volume 100 and no language,
    // so one that got lost on the way would show.
    Settings s;
    s.effects_volume = 30;
    s.music_volume = 0;
    s.fullscreen = false;
    s.language = Language::English;
    s.layout = KeyLayout::Azerty;
    s.pointer_speed = 90;
    s.dead_zone = 35;
    s.reduce_flashing = true;
    const platform::Files files(dir);
    ASSERT_TRUE(save_settings(files, s));
    const Settings back = load_settings(files);
    EXPECT_EQ(settings_lines(back), settings_lines(s));
    // Language and layout are also compared directly, as the line comparison could not notice a
    // field that settings_lines leaves out.
    EXPECT_EQ(back.language, Language::English);
    EXPECT_EQ(back.layout, KeyLayout::Azerty);
    std::filesystem::remove_all(dir);
}

TEST(Settings, AMissingFileGivesTheDefaultsAndSystemChoices) {
    const auto dir = testing::make_temp_dir("settings");
    const Settings s = load_settings(platform::Files(dir));
    EXPECT_EQ(s.effects_volume, 100);
    EXPECT_TRUE(s.fullscreen);
    // An empty optional means the player made no choice, which is different from having chosen the
    // default language; choose_language then falls through to the system's.
    EXPECT_FALSE(s.language.has_value());
    EXPECT_FALSE(s.layout.has_value());
    EXPECT_FALSE(s.reduce_flashing);
    std::filesystem::remove_all(dir);
}

// A newer version's keys and the player's comments are written back as read.
TEST(Settings, UnknownLinesAreKeptInTheirOrder) {
    std::vector<std::string> warnings;
    const Settings s =
        parse_settings({"; my settings", "effects_volume=40", "future_key = blue", "[group]", "x=1"}, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(s.effects_volume, 40);
    const std::vector<std::string> lines = settings_lines(s);
    // effects_volume is a known key and is missing from this tail; the four other lines close the
    // output with their blanks unchanged.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"; my settings", "future_key = blue", "[group]", "x=1"}));
}

TEST(Settings, ABadValueKeepsItsDefaultAndSaysSoOnce) {
    struct Case {
        const char* line;
        const char* key;
    };
    // The volumes sit one step outside 0 to 100. 1e1 would be 10 to a floating-point reader but is
    // refused here, the last number is too large for a 32-bit int, and an empty value counts as
    // bad too.
    const Case cases[] = {
        {"effects_volume=101", "effects_volume"}, {"effects_volume=-1", "effects_volume"},
        {"music_volume=loud", "music_volume"},    {"fullscreen=maybe", "fullscreen"},
        {"language=fr", "language"},              {"keyboard=dvorak", "keyboard"},
        {"pointer_speed=5", "pointer_speed"},     {"dead_zone=51", "dead_zone"},
        {"dead_zone=1e1", "dead_zone"},           {"reduce_flashing=", "reduce_flashing"},
        {"effects_volume=99999999999999", "effects_volume"},
    };
    // Comparing all lines also proves that a refused line is not carried along as an unknown one,
    // which would add a line to the output.
    const std::vector<std::string> defaults = settings_lines(Settings{});
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const Settings s = parse_settings({c.line}, warnings);
        ASSERT_EQ(warnings.size(), 1u) << c.line;
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_EQ(settings_lines(s), defaults) << c.line;
    }
}

TEST(Settings, KeysIgnoreCaseAndBlanksAndTheFirstLineCounts) {
    std::vector<std::string> warnings;
    // The second language line is dropped without a warning, so EN stays in force.
    const Settings s = parse_settings({"  Language = EN ", "language=de", "KEYBOARD=qwerty"}, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(s.language, Language::English);
    EXPECT_EQ(s.layout, KeyLayout::Qwerty);
}

// Saving where nothing can be written fails with a message and leaves the
// game's settings as they were; nothing is half written. (A path below a
// regular file cannot be written even by root.)
TEST(Settings, AnUnwritablePlayerDirectoryFailsTheSaveOnly) {
    const auto dir = testing::make_temp_dir("settings");
    testing::write_file(dir / "file", "x");
    const platform::Files files(dir / "file");
    Settings s;
    s.effects_volume = 10;
    EXPECT_FALSE(save_settings(files, s));
    // Loading through the same unusable path yields the default 100 rather than 10, and does not
    // fail.
    EXPECT_EQ(load_settings(files).effects_volume, 100);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

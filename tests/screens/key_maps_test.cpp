#include "screens/key_maps.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using platform::scan::left_shift;
using platform::scan::right_shift;

using testing::write_file;

// One frame of the highscore screen's keyboard handling with these keys down.
void hold(Game& game, std::initializer_list<int> codes) {
    platform::InputFrame frame;
    for (int code : codes) frame.keys.set(static_cast<std::size_t>(code));
    game.input.feed(frame);
    game.input.examine_keyboard();
    update_key_holds(game);
}

class KeyMapsTest : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("keys");
    testing::HeadlessGame game{dir};

    void load(const std::string& plain, const std::string& shifted) {
        write_file(dir / "Key.txt", plain);
        write_file(dir / "KeyS.txt", shifted);
        load_key_maps(*game);
    }
    const KeyEntry& key(int code) const { return game.game->key_table[static_cast<std::size_t>(code)]; }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(KeyMapsTest, ValuesFollowTheKeyMapRules) {
    load("57=\r\n30=no\r\n31=No\r\n01=x\r\n44 = y \r\n44=second\r\n[Keys]\r\n45=x\r\n",
         "\xEF\xBB\xBF" "57=\r\n44=Y\r\n26=\xC3\x9C\r\n");
    struct Case {
        int code;
        const char* plain;
        const char* shifted;
    };
    const std::vector<Case> cases{
        {57, " ", " "},  // an empty value types a space
        {30, "", ""},    // "no" is as good as no line
        {31, "No", ""},  // any other case is taken literally
        {1, "", ""},     // "1" does not match "01"
        {44, "y", "Y"},  // blanks cut, first line wins
        {45, "", ""},    // nothing after a group line counts
        {26, "", "\xDC"},  // UTF-8 after the byte order mark becomes Windows-1252
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key(c.code).plain, c.plain) << "code " << c.code;
        EXPECT_EQ(key(c.code).shifted, c.shifted) << "code " << c.code;
    }
}

TEST_F(KeyMapsTest, MissingFilesMapNothing) {
    load_key_maps(*game);
    for (int code = 1; code < platform::key_count; ++code) {
        EXPECT_TRUE(key(code).plain.empty());
        EXPECT_TRUE(key(code).shifted.empty());
    }
    hold(*game, {30, 57});
    EXPECT_EQ(typed_text(*game), "");
}

TEST_F(KeyMapsTest, KeysDownTogetherTypeInScanCodeOrder) {
    load("21=z\r\n44=y\r\n30=a\r\n", "21=Z\r\n44=Y\r\n");
    hold(*game, {44, 21});
    EXPECT_EQ(typed_text(*game), "zy");
    hold(*game, {44, 21, 30});  // only the key that just went down types
    EXPECT_EQ(typed_text(*game), "a");
    hold(*game, {44, 21, 30});  // no key repeat
    EXPECT_EQ(typed_text(*game), "");
}

TEST_F(KeyMapsTest, ShiftTakesTheShiftedMapEvenWhereItHasNoEntry) {
    load("21=z\r\n30=a\r\n", "21=Z\r\n");
    for (int shift : {left_shift, right_shift}) {
        hold(*game, {shift});
        hold(*game, {shift, 21, 30});
        EXPECT_EQ(typed_text(*game), "Z") << "shift " << shift;
        hold(*game, {});
    }
}

TEST_F(KeyMapsTest, HoldCountersCountFramesDownAndDropToZero) {
    hold(*game, {30});
    hold(*game, {30});
    hold(*game, {30, 14});
    EXPECT_EQ(key(30).held, 3);
    EXPECT_EQ(key(14).held, 1);
    hold(*game, {14});
    EXPECT_EQ(key(30).held, 0);
    EXPECT_EQ(key(14).held, 2);
}

TEST_F(KeyMapsTest, ACounterHeldForeverNeverWrapsBackToJustPressed) {
    game->key_table[30].held = INT_MAX;
    hold(*game, {30});
    EXPECT_EQ(key(30).held, INT_MAX);
}

// The shipped maps describe a German keyboard.
TEST(ShippedKeyMaps, DescribeTheGermanLayout) {
    testing::HeadlessGame game;
    load_key_maps(*game);
    struct Case {
        int code;
        const char* plain;
        const char* shifted;
    };
    const std::vector<Case> cases{
        {2, "1", "!"},       {3, "2", "\""},      {4, "3", "\xA7"},   {8, "7", "/"},    {11, "0", "="},
        {12, "\xDF", "?"},   {13, "\xB4", "`"},   {16, "q", "Q"},     {21, "z", "Z"},   {44, "y", "Y"},
        {26, "\xFC", "\xDC"}, {27, "+", "*"},     {39, "\xF6", "\xD6"}, {40, "\xE4", "\xC4"},
        {41, "^", "\xB0"},   {43, "#", "'"},      {86, "<", ">"},     {51, ",", ";"},   {52, ".", ":"},
        {53, "-", "_"},      {57, " ", " "},      {50, "m", "M"},
        {1, "", ""},         {14, "", ""},        {28, "", ""},       {42, "", ""},     {88, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game->key_table[static_cast<std::size_t>(c.code)].plain, c.plain) << "code " << c.code;
        EXPECT_EQ(game->key_table[static_cast<std::size_t>(c.code)].shifted, c.shifted) << "code " << c.code;
    }
}

// Another keyboard layout needs no write access to the installed data: the
// player's own Key.txt replaces the installed one, and a KeyS.txt he lacks
// still comes from the data.
TEST_F(KeyMapsTest, ThePlayersOwnMapReplacesTheInstalledOneFileByFile) {
    const fs::path player = dir / "player";
    fs::create_directory(player);
    write_file(player / "Key.txt", "44=z\r\n");
    game->player_files = platform::Files(player);
    load("44=y\r\n21=q\r\n", "44=Y\r\n");
    EXPECT_EQ(key(44).plain, "z");
    EXPECT_EQ(key(21).plain, "") << "the installed Key.txt is not read at all";
    EXPECT_EQ(key(44).shifted, "Y");
}

}  // namespace
}  // namespace ombrast

namespace ombrast {
namespace {

// The same physical keys (the set-1 codes SDL reports by position) type what
// each keyboard has printed on them.
TEST(KeyLayouts, EachLayoutTypesWhatItsKeysShow) {
    struct Case {
        KeyLayout layout;
        const char* typed;  // keys 16, 21, 44, 39: where a US keyboard has Q, Y, Z and ;
    };
    const Case cases[] = {
        {KeyLayout::Qwertz, "qzy\xF6"},
        {KeyLayout::Qwerty, "qyz;"},
        {KeyLayout::Azerty, "aywm"},
    };
    for (const Case& c : cases) {
        testing::HeadlessGame game;
        game->key_layout = c.layout;
        load_key_maps(*game);
        std::string text;
        for (int code : {16, 21, 44, 39}) {
            hold(*game, {code});
            text += typed_text(*game);
            hold(*game, {});
        }
        EXPECT_EQ(text, c.typed) << key_map_file(c.layout, false);
    }
}

}  // namespace
}  // namespace ombrast

/*
 * Plays the options screen through main-loop frames: it is opened from the menu, its values are
 * changed by arrows and clicks, and Esc leaves it. The press and click helpers end with the key or
 * button up, so each call counts as one fresh press. Results are read from the settings in memory
 * and, where saving matters, from the temporary directory that player_files is pointed at. The
 * test of limits and cycles calls change_option directly, without frames.
 */
#include "screens/options_screen.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_loop.hpp"
#include "screens/menu.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using platform::InputFrame;

class OptionsScreenTest : public ::testing::Test {
protected:
    OptionsScreenTest() : dir_(testing::make_temp_dir("options")), game_(dir_) {}
    ~OptionsScreenTest() override { std::filesystem::remove_all(dir_); }

    Game& game() { return *game_; }

    void frame(int x, int y, bool left = false, int key = 0) {
        InputFrame in;
        in.mouse_x = x;
        in.mouse_y = y;
        in.buttons = left ? platform::button_left : 0;
        if (key != 0) in.keys.set(static_cast<std::size_t>(key));
        run_frame(game(), in);
    }
    // Down for one frame and up for the next, which serves both keys that act when pressed and
    // those that act on release.
    void press(int key) {
        frame(0, 0, false, key);
        frame(0, 0);
    }
    // The pointer arrives with the button up, so the second frame is a real press. dx matters
    // where the left and right half of a box do different things.
    void click(Box b, int dx = 5) {
        frame(b.x + dx, b.y + 5);
        frame(b.x + dx, b.y + 5, true);
        frame(b.x + dx, b.y + 5);
    }
    void open_options() {
        frame(0, 0);
        click(button_box(options_button));
        // A failed ASSERT returns from this helper only; the calling test would go on.
        ASSERT_EQ(game().game_state, GameState::Options);
        frame(0, 0);
    }

    std::filesystem::path dir_;
    testing::HeadlessGame game_;
};

TEST_F(OptionsScreenTest, TheMenuOpensItByClickAndByArrowsAndEnter) {
    open_options();
    press(platform::scan::esc);
    frame(0, 0);
    EXPECT_EQ(game().game_state, GameState::Menu);
    // The first arrow takes the selected tile 00; down the grid to 23, right
    // to 27 in the middle, down to "Optionen". A tile reached is selected.
    for (int i = 0; i < 4; ++i) press(platform::scan::down);
    // The first press lands on 00, the other three on 07, 14 and 23, each the first tile of its
    // row.
    EXPECT_EQ(game().menu_focus, 23);
    for (int i = 0; i < 4; ++i) press(platform::scan::right);
    EXPECT_EQ(game().menu_tile, 27);
    press(platform::scan::down);
    // Focus numbers run through the tiles 0 to 30 first, so the buttons start at 31.
    EXPECT_EQ(game().menu_focus, 31 + options_button);
    EXPECT_EQ(game().game_state, GameState::Menu);
    press(platform::scan::enter);
    EXPECT_EQ(game().game_state, GameState::Options);
}

// "Optionen" takes a place of its own: the three buttons stay where they
// were, and it touches neither them nor the grid.
TEST(OptionsButton, LeavesTheMenuButtonsAndTheGridWhereTheyWere) {
    for (int i = 0; i < 3; ++i) {
        const Box b = button_box(i);
        // Each button is 310 wide with a gap of 25, hence the step of 335.
        EXPECT_EQ(b.x, i * 335 + 20);
        EXPECT_EQ(b.y, 700);
        EXPECT_EQ(b.w, 310);
        EXPECT_EQ(b.h, 50);
    }
    const Box o = button_box(options_button);
    const Box last_tile = tile_box(30);
    // Tile 30 stands for the lowest row, which ends at y = 340 + 100 = 440; the button must fit
    // between that and 700.
    EXPECT_GT(o.y, last_tile.y + last_tile.h);
    EXPECT_LT(o.y + o.h, button_box(0).y);
}

TEST_F(OptionsScreenTest, ArrowsChooseARowAndChangeItsValueEscSaves) {
    // Set before Esc is pressed, since leaving the screen writes the file.
    game().player_files = platform::Files(dir_);
    open_options();
    press(platform::scan::left);  // effects 100 -> 90
    press(platform::scan::down);
    press(platform::scan::down);
    press(platform::scan::right);  // start: full screen -> window
    EXPECT_EQ(game().settings.effects_volume, 90);
    EXPECT_FALSE(game().settings.fullscreen);
    press(platform::scan::esc);
    EXPECT_EQ(game().game_state, GameState::Menu);
    // Read back through a new Files object, so the values come from the disk and not from the
    // running game.
    const Settings saved = load_settings(platform::Files(dir_));
    EXPECT_EQ(saved.effects_volume, 90);
    EXPECT_FALSE(saved.fullscreen);
}

TEST_F(OptionsScreenTest, AReplaySavesNoSettings) {
    // The directory is the same kind as in the saving test, so only the flag below can account for
    // the absent file.
    game().player_files = platform::Files(dir_);
    game().save_settings = false;
    open_options();
    press(platform::scan::left);
    press(platform::scan::esc);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Settings.txt"));
}

TEST_F(OptionsScreenTest, ValuesStopAtTheirEndsAndChoicesGoRound) {
    struct Case {
        int row, step, times;
        // A pointer to member lets one table check different integer settings.
        int Settings::*field;
        int expected;
    };
    // The step counts overshoot the limits, except for the music row. Effects go from 100 to 0 in
    // ten steps of 10, and the remaining two of the twelve must change nothing.
    const Case cases[] = {
        {0, 1, 3, &Settings::effects_volume, 100}, {0, -1, 12, &Settings::effects_volume, 0},
        {1, -1, 2, &Settings::music_volume, 80},   {5, 1, 20, &Settings::pointer_speed, 100},
        {5, -1, 20, &Settings::pointer_speed, 10}, {6, 1, 20, &Settings::dead_zone, 50},
    };
    for (const Case& c : cases) {
        // The cases share one game, so each must start from the defaults again.
        game().settings = Settings{};
        for (int i = 0; i < c.times; ++i) change_option(game(), c.row, c.step);
        EXPECT_EQ(game().settings.*c.field, c.expected) << c.row;
    }
    game().settings = Settings{};
    change_option(game(), 3, 1);
    EXPECT_EQ(game().settings.language, Language::German);
    // settings.language is the stored choice and may be empty; game().language is the one in use
    // and follows at once.
    EXPECT_EQ(game().language, Language::German);
    change_option(game(), 3, 1);
    EXPECT_EQ(game().language, Language::English);  // at once
    change_option(game(), 3, 1);
    EXPECT_FALSE(game().settings.language.has_value());  // back to "as the system"
    // A single step back from the default layout goes round to the other end of the list.
    change_option(game(), 4, -1);
    EXPECT_EQ(game().settings.layout, KeyLayout::Azerty);
    EXPECT_EQ(game().key_layout, KeyLayout::Azerty);
}

// A click on the left half of a value steps it down, on the right half up.
TEST_F(OptionsScreenTest, ClicksOnAValueStepItDownOrUp) {
    open_options();
    // The box spans x from 560 to 960 with its middle at 760: an offset of 20 clicks at 580, one
    // of 380 at 940.
    const Box effects_value{560, 130, 400, 50};
    click(effects_value, 20);
    EXPECT_EQ(game().settings.effects_volume, 90);
    click(effects_value, 380);
    // The first click up restores 100; this one must leave it there.
    click(effects_value, 380);
    EXPECT_EQ(game().settings.effects_volume, 100);
}

}  // namespace
}  // namespace ombrast

/*
 * Drives the controls page frame by frame against a headless game in a temporary directory and
 * checks how the page is left and what it draws. A test feeds one input snapshot per frame, so a
 * press or release exists only as the difference between successive snapshots. The drawing tests
 * load the fonts first, run one frame, then read the screen back as pixels.
 */
#include "screens/controls_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "screens/guidance.hpp"
#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

class ControlsScreenTest : public ::testing::Test {
protected:
    // Declared before game, which is constructed from this path.
    fs::path dir = testing::make_temp_dir("controls");
    testing::HeadlessGame game{dir};

    void SetUp() override { game->game_state = GameState::Controls; }
    void TearDown() override { fs::remove_all(dir); }

    // Without an argument the snapshot is empty, which releases whatever the previous frame held.
    void frame(platform::InputFrame input = {}) {
        game->input.feed(input);
        controls_frame(*game);
    }
    static platform::InputFrame keys(int code) {
        platform::InputFrame input;
        input.keys.set(static_cast<std::size_t>(code));
        return input;
    }
};

TEST_F(ControlsScreenTest, EscReleasedReturnsToTheMenuAndOtherButtonsDoNothing) {
    platform::InputFrame clicking;
    clicking.buttons = platform::button_right | platform::button_middle;
    clicking.mouse_x = 500;
    clicking.mouse_y = 720;
    frame(clicking);
    frame();
    frame(keys(platform::scan::esc));
    EXPECT_EQ(game->game_state, GameState::Controls);  // held, not yet released
    frame();
    EXPECT_EQ(game->game_state, GameState::Menu);
}

// Only the frame in which the left button goes down counts: a button still
// held from the menu's click on "Steuerung" does not leave at once.
TEST_F(ControlsScreenTest, ALeftClickReturnsToTheMenu) {
    platform::InputFrame held;
    held.buttons = platform::button_left;
    held.mouse_x = 175;
    held.mouse_y = 725;
    game->input.feed(held);
    // Uses up the press before the page's first frame, so the two held frames that follow bring no
    // new one. The release does not leave either; only the second press does.
    game->input.examine_mouse();  // the menu saw the button go down
    frame(held);
    frame(held);
    EXPECT_EQ(game->game_state, GameState::Controls);
    frame();
    EXPECT_EQ(game->game_state, GameState::Controls);
    frame(held);
    EXPECT_EQ(game->game_state, GameState::Menu);
}

TEST_F(ControlsScreenTest, PlayerFigureSpinsOnFromItsAngle) {
    game->screen.sprite_create(sprite::player, 16, 16, true);
    game->screen.quad_create(quad::player, sprite::player);
    // Starting at 45 tells turning on from starting over: three frames at one step each give 48,
    // while a restart from zero would give 3.
    game->screen.quad_rotate(quad::player, 45, false);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(game->screen.quad_angle(quad::player), 48);
}

// The page as the player must see it: the crosshair under nine white texts,
// umlauts as Windows-1252 letters.
TEST_F(ControlsScreenTest, PageShowsTheNineTextsOverTheCrosshair) {
    auto& screen = game->screen;
    screen.font_load(font::help, "Arial", 30);
    platform::InputFrame mouse;
    mouse.mouse_x = 215;  // on "Leben"
    mouse.mouse_y = 25;
    frame(mouse);
    const platform::Image shown = screen.read_screen();

    struct Text {
        int x, y;
        const char* text;
    };
    // The literals are split after an umlaut because a hex escape takes in every hex digit that
    // follows: \xFC directly before "ckt" would swallow the c.
    const std::array<Text, 9> texts{{
        {200, 10, "Leben"},
        {100, 65, "Punkte"},
        {560, 184, "Spieler"},
        {10, 450, "Mit der linken Maustaste erschaffst du eine Energiekugel."},
        {10, 500, "Sie wird solange von dir angezogen, wie du die Maustaste"},
        {10, 550, "gedr\xFC" "ckt h\xE4" "lst. L\xE4" "sst du die Maustaste los, oder die Kugel"},
        {10, 600, "entfernt sich zuweit wird sie aktiviert und kann Feinden"},
        {10, 650, "Schaden zuf\xFC" "gen. Dann kanst du sie aber nichtmehr"},
        {10, 700, "kontrolliern."},
    }};
    screen.clear(0);
    screen.draw_begin(platform::target_screen);
    // Both strokes are 20 long and centred on the mouse: x 205 to 225 and y 15 to 35 around (215,
    // 25). They are drawn before the texts, so "Leben" covers them where they cross.
    screen.draw_line(205, 25, 20, 0, 0xffff);
    screen.draw_line(215, 15, 0, 20, 0xffff);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::help);
    for (const Text& t : texts) screen.draw_text(t.x, t.y, t.text, 0xffffff);
    screen.draw_end();
    const platform::Image expected = screen.read_screen();

    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.rgba == expected.rgba);
}

// The line telling how to leave sits below the page's last line, legible
// (lit in the menu's grey) and centred.
TEST_F(ControlsScreenTest, GuidanceLineLiesBelowThePage) {
    auto& screen = game->screen;
    screen.font_load(font::help, "Arial", 30);
    screen.font_load(font::guidance, "Arial", 20);
    screen.draw_font(font::help);
    // 700 is the y of the page's last text, so its height in the help font gives the lower edge.
    const int page_bottom = 700 + screen.text_height("kontrolliern.");
    const int top = guidance_top(*game);
    EXPECT_GT(top, page_bottom);
    EXPECT_LE(top + screen.text_height(guidance::back_to_menu), platform::screen_height);
    frame();
    platform::Image shown = screen.read_screen();
    int grey = 0;
    // Starts inverted, so the first grey pixel sets both ends.
    int left = platform::screen_width;
    int right = 0;
    for (int y = top; y < platform::screen_height; ++y) {
        for (int x = 0; x < platform::screen_width; ++x) {
            const std::uint8_t* p = shown.at(x, y);
            if (p[0] == 0xaa && p[1] == 0xaa && p[2] == 0xaa) {
                ++grey;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Also guards the centring check: with no grey pixel, left and right keep their start values,
    // whose midpoint is exactly the screen's centre.
    EXPECT_GT(grey, 100);
    EXPECT_LE(std::abs((left + right) / 2 - platform::screen_width / 2), 3);
}

}  // namespace
}  // namespace ombrast

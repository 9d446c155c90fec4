#include "screens/controls_screen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

class ControlsScreenTest : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("controls");
    testing::HeadlessGame game{dir};

    void SetUp() override { game->game_state = GameState::Controls; }
    void TearDown() override { fs::remove_all(dir); }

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

TEST_F(ControlsScreenTest, EscReleasedReturnsToTheMenuAndMouseButtonsDoNothing) {
    platform::InputFrame clicking;
    clicking.buttons = platform::button_left | platform::button_right;
    clicking.mouse_x = 500;
    clicking.mouse_y = 720;
    frame(clicking);
    frame();
    frame(keys(platform::scan::esc));
    EXPECT_EQ(game->game_state, GameState::Controls);  // held, not yet released
    frame();
    EXPECT_EQ(game->game_state, GameState::Menu);
}

TEST_F(ControlsScreenTest, PlayerFigureSpinsOnFromItsAngle) {
    game->screen.sprite_create(sprite::player, 16, 16, true);
    game->screen.quad_create(quad::player, sprite::player);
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

}  // namespace
}  // namespace ombrast

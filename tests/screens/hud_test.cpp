// The level banner, the score and life strips and the game-over test.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screens/hud.hpp"
#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

class HudTest : public ::testing::Test {
protected:
    Game& game() { return *game_; }

    // A strip whose 11 cells are plain boxes of distinct colours, so that what
    // was drawn tells which cell it came from.
    static Color cell_colour(int cell) { return 0x102030u + static_cast<Color>(cell) * 0x0a1400u; }

    void make_strip(int sprite) {
        auto& screen = game().screen;
        screen.sprite_create(sprite, 11 * 25, 50, false);
        screen.draw_begin(sprite);
        for (int cell = 0; cell <= 10; ++cell) screen.draw_box(cell * 25, 0, 25, 50, cell_colour(cell));
        screen.draw_end();
    }

    // The cell shown at character position i of a strip drawn at y; -1 if none.
    int cell_at(int i, int y) {
        const Color c = game().screen.pixel(i * 25 + 12, y + 25);
        for (int cell = 0; cell <= 10; ++cell) {
            if (c == cell_colour(cell)) return cell;
        }
        return -1;
    }

    testing::HeadlessGame game_;
};

TEST_F(HudTest, LifeIsThreeDigitsPaddedOrCutFollowedBySlash100) {
    struct Case {
        int life;
        const char* text;
    };
    const Case cases[] = {{86, "086/100"}, {100, "100/100"}, {0, "000/100"}, {5, "005/100"}, {1234, "123/100"}};
    for (const Case& c : cases) EXPECT_EQ(life_text(c.life), c.text) << c.life;
}

TEST_F(HudTest, TheGameIsLostBelowZeroAndNotAtZero) {
    game().game_state = GameState::Playing;
    game().life = 0;
    game_over_test(game());
    EXPECT_EQ(game().game_state, GameState::Playing);
    EXPECT_TRUE(game().result_title.empty());
    game().life = -1;
    game_over_test(game());
    EXPECT_EQ(game().game_state, GameState::Highscores);
    EXPECT_EQ(game().result_title, "Game Over");
    EXPECT_EQ(game().result_title_color, 0xffu);
}

TEST_F(HudTest, TheLifeStripShowsTheSlashCellAndTheScoreStripReadsEveryCharacterAsADigit) {
    make_strip(sprite::life_strip);
    make_strip(sprite::score_strip);
    game().life = 86;
    game().score = 5'000'000'017LL;  // beyond 32 bits
    score_and_life_step(game());
    const std::array<int, 7> life_cells{0, 8, 6, 10, 1, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cell_at(i, 5), life_cells[i]) << "life position " << i;
    const std::string score = "5000000017";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cell_at(i, 60), score[i] - '0') << "score position " << i;
    EXPECT_EQ(cell_at(10, 60), -1);
}

TEST_F(HudTest, ANegativeScoreShowsItsMinusAsCellZero) {
    make_strip(sprite::score_strip);
    draw_digit_strip(game(), sprite::score_strip, "-7/", 300);
    EXPECT_EQ(cell_at(0, 300), 0);
    EXPECT_EQ(cell_at(1, 300), 7);
    EXPECT_EQ(cell_at(2, 300), 0);  // no slash cell in the score strip
}

TEST_F(HudTest, TheBannerZoomsFromTheCentreInSinglePrecisionWithTiesToEven) {
    struct Case {
        int frame;
        BannerLook look;  // width, height, x, y, alpha
    };
    const Case cases[] = {
        {0, {0, 0, 512, 384, 255}},
        {7, {10, 5, 507, 381, 255}},     // 150 * 0.07f is 10.5 in single precision: 10
        {41, {62, 31, 481, 368, 255}},   // 61.5 (the double product would round to 61)
        {50, {75, 38, 474, 365, 255}},   // 37.5 -> 38, 474.5 -> 474
        {80, {120, 60, 452, 354, 255}},
        {81, {122, 61, 451, 353, 243}},  // fading: 255 - 1 * 255 / 20
        {82, {123, 62, 450, 353, 230}},
        {90, {135, 68, 444, 350, 128}},
        {100, {150, 75, 437, 346, 0}},
    };
    for (const Case& c : cases) {
        const BannerLook got = banner_look(c.frame);
        EXPECT_EQ(got.width, c.look.width) << "frame " << c.frame;
        EXPECT_EQ(got.height, c.look.height) << "frame " << c.frame;
        EXPECT_EQ(got.x, c.look.x) << "frame " << c.frame;
        EXPECT_EQ(got.y, c.look.y) << "frame " << c.frame;
        EXPECT_EQ(got.alpha, c.look.alpha) << "frame " << c.frame;
    }
}

TEST_F(HudTest, ABannerRunsFor101FramesWhenTheLevelChangesAndThenRests) {
    game().level = 3;
    game().banner_level = 2;
    game().banner_frame = 0;
    for (int f = 1; f <= 100; ++f) {
        level_banner_step(game());
        ASSERT_EQ(game().banner_frame, f);
        ASSERT_EQ(game().banner_level, 2);
    }
    level_banner_step(game());
    EXPECT_EQ(game().banner_frame, 0);
    EXPECT_EQ(game().banner_level, 3);
    level_banner_step(game());
    EXPECT_EQ(game().banner_frame, 0);  // nothing plays while they agree
}

TEST_F(HudTest, TheBannerRendersItsNumberIntoTheBannerQuadOnItsFirstFrame) {
    game().screen.sprite_create(sprite::banner, 150, 75, true);
    game().screen.sprite_set_colorkey(sprite::banner, banner_key);
    game().level = 7;
    game().banner_level = 0;
    level_banner_step(game());
    // The sprite was filled with the key colour and made into the quad.
    const platform::Image* image = game().screen.sprite_image(sprite::banner);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 150);
    EXPECT_EQ(image->rgba[0], 0x00);
    EXPECT_EQ(image->rgba[2], 0xfe);  // blue channel of 0xfe0000 at the corner
    EXPECT_EQ(game().banner_frame, 1);
}

}  // namespace
}  // namespace ombrast

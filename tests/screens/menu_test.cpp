/*
 * Drives the level menu on a headless screen and checks its layout, the game state after clicks
 * and keys, and the pixels drawn. Each fixture test hands made-up input to the game one main-loop
 * pass at a time, so a click or a key release exists only as the difference between two successive
 * frames. That is why several tests begin with an idle frame and why the button must come up
 * before it can count again. The geometry tests need no game and ask the box functions directly.
 */
#include "screens/menu.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_loop.hpp"
#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using platform::InputFrame;

TEST(MenuGeometry, TilesFillRowsOfSevenSevenNineAndEight) {
    struct Case {
        int tile, x, y;
    };
    // Each pair is the first and last tile of a row, so a wrong row length shows. Tiles are 110
    // apart both ways: tile 22 is ninth in its row, at x = 20 + 8 * 110 = 900.
    const Case cases[] = {
        {0, 20, 10},   {6, 680, 10},   // row 1: seven tiles, the preview at the right
        {7, 20, 120},  {13, 680, 120},  // row 2
        {14, 20, 230}, {22, 900, 230},  // row 3: nine tiles
        {23, 20, 340}, {30, 790, 340},  // row 4: eight tiles
    };
    for (const Case& c : cases) {
        const Box b = tile_box(c.tile);
        EXPECT_EQ(b.x, c.x) << c.tile;
        EXPECT_EQ(b.y, c.y) << c.tile;
        EXPECT_EQ(b.w, 100);
        EXPECT_EQ(b.h, 100);
    }
    EXPECT_EQ(tile_label(0), "00");
    EXPECT_EQ(tile_label(7), "07");
    EXPECT_EQ(tile_label(30), "30");
}

TEST(MenuGeometry, BorderPointsAreOutside) {
    // All four edges are excluded, so x may run from 131 to 229 and y from 11 to 109.
    const Box b = tile_box(1);  // (130, 10) 100x100
    EXPECT_FALSE(b.contains(130, 50));
    EXPECT_TRUE(b.contains(131, 50));
    EXPECT_TRUE(b.contains(229, 109));
    EXPECT_FALSE(b.contains(230, 50));
    EXPECT_FALSE(b.contains(180, 110));
}

// A menu on the headless screen with an empty data directory.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() : dir_(testing::make_temp_dir("menu")), game_(dir_) {}
    // This body runs before the members are destroyed, so game_ still exists while its directory
    // is removed.
    ~MenuTest() override { std::filesystem::remove_all(dir_); }

    Game& game() { return *game_; }

    // One pass of the main loop with the pointer at (x, y).
    FrameResult frame(int x, int y, bool left = false, int key = 0) {
        // The input is built anew for each pass: a button or key not asked for is up, and key 0
        // stands for none.
        InputFrame in;
        in.mouse_x = x;
        in.mouse_y = y;
        in.buttons = left ? platform::button_left : 0;
        if (key != 0) in.keys.set(static_cast<std::size_t>(key));
        game().input.feed(in);
        return run_frame(game());
    }

    // Button down for one frame, then up.
    void click(int x, int y) {
        frame(x, y, true);
        frame(x, y, false);
    }

    // Must stay declared before game_, which is constructed from it; members are initialised in
    // order of declaration.
    std::filesystem::path dir_;
    testing::HeadlessGame game_;
};

TEST_F(MenuTest, EndlessTileStartsOnOneClick) {
    frame(0, 0);
    EXPECT_EQ(game().menu_tile, 0);
    const Box b = tile_box(0);
    frame(b.x + 50, b.y + 50, true);
    EXPECT_EQ(game().game_state, GameState::Playing);
    EXPECT_EQ(game().endless_mode, 1);
    EXPECT_EQ(game().level, 0);
}

TEST_F(MenuTest, OtherTilesSelectFirstAndStartOnTheSecondClick) {
    const Box b = tile_box(5);
    frame(0, 0);
    click(b.x + 10, b.y + 10);
    EXPECT_EQ(game().menu_tile, 5);
    EXPECT_EQ(game().game_state, GameState::Menu);
    // click() ended with the button up, so this frame is a new press, and the press alone starts
    // the game.
    frame(b.x + 10, b.y + 10, true);
    EXPECT_EQ(game().game_state, GameState::Playing);
    // Tile 0 is the endless mode, so the level is one less than the tile number.
    EXPECT_EQ(game().level, 4);
    EXPECT_EQ(game().endless_mode, 0);
}

TEST_F(MenuTest, OnlyTheFrameTheButtonGoesDownCounts) {
    const Box b = tile_box(3);
    frame(0, 0, true);                 // pressed far from any tile
    frame(b.x + 50, b.y + 50, true);   // still held while moving onto the tile
    frame(b.x + 50, b.y + 50, true);
    EXPECT_EQ(game().menu_tile, 0);
    // Without this release the next frame would be one more held frame and select nothing.
    frame(b.x + 50, b.y + 50, false);
    frame(b.x + 50, b.y + 50, true);   // a real click
    EXPECT_EQ(game().menu_tile, 3);
}

TEST_F(MenuTest, AClickOnTheBorderSelectsNothing) {
    const Box b = tile_box(2);
    frame(0, 0);
    click(b.x, b.y + 50);
    click(b.x + 50, b.y + b.h);
    EXPECT_EQ(game().menu_tile, 0);
}

TEST_F(MenuTest, ButtonsSwitchStateOrQuit) {
    frame(0, 0);
    const Box help = button_box(0);
    frame(help.x + 5, help.y + 5, true);
    EXPECT_EQ(game().game_state, GameState::Controls);

    game().game_state = GameState::Menu;
    // The button is still down from the last press; this idle frame lifts it so that the next one
    // counts.
    frame(0, 0);
    const Box scores = button_box(1);
    frame(scores.x + 5, scores.y + 5, true);
    EXPECT_EQ(game().game_state, GameState::Highscores);
    EXPECT_EQ(game().result_title, "Highscore");
    // Colours hold red in the lowest byte and blue in the highest, so this is blue.
    EXPECT_EQ(game().result_title_color, 0xff0000u);

    game().game_state = GameState::Menu;
    frame(0, 0);
    const Box quit = button_box(2);
    EXPECT_EQ(frame(quit.x + 5, quit.y + 5, true), FrameResult::Quit);
}

TEST_F(MenuTest, EscReleasedQuits) {
    // Esc acts when it comes up: the frame with the key down goes on as usual.
    EXPECT_EQ(frame(0, 0, false, platform::scan::esc), FrameResult::Continue);
    EXPECT_EQ(frame(0, 0), FrameResult::Quit);
}

TEST_F(MenuTest, PixelsShowTheGridHoverAndSelection) {
    const Box selected = tile_box(0);
    const Box hovered = tile_box(9);
    const Box idle = tile_box(17);
    // Tile 0 is selected from the start, so this one frame shows a selected, a hovered and an idle
    // tile together.
    frame(hovered.x + 50, hovered.y + 70);
    auto& screen = game().screen;
    EXPECT_EQ(screen.pixel(selected.x, selected.y + 30), 0xff00u);     // green
    EXPECT_EQ(screen.pixel(hovered.x + 99, hovered.y + 30), 0xffffffu); // white, right edge
    EXPECT_EQ(screen.pixel(idle.x + 30, idle.y), 0xaaaaaau);            // grey, top edge
    EXPECT_EQ(screen.pixel(idle.x + 30, idle.y + 30), 0u);              // outline only
    EXPECT_EQ(screen.pixel(800, 100), 0xffffffu);                        // preview frame
    // The crosshair is yellow where no tile covers it.
    frame(600, 500);
    EXPECT_EQ(screen.pixel(595, 500), 0xffffu);
    EXPECT_EQ(screen.pixel(600, 505), 0xffffu);
}

TEST_F(MenuTest, SelectingATileWithoutPreviewFallsBackToTheErrorImage) {
    // Only error.png exists: the preview slot still holds a picture.
    std::filesystem::create_directories(dir_ / "lvl");
    platform::Image img(200, 200);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = 0x12;
        img.rgba[i + 3] = 0xff;
    }
    ASSERT_TRUE(platform::png_save((dir_ / "lvl" / "error.png").string(), img));
    frame(0, 0);
    // Tile 0 was selected without a click and has loaded no picture, so the one found below comes
    // from selecting tile 4.
    EXPECT_FALSE(game().screen.sprite_exists(sprite::preview));
    const Box b = tile_box(4);
    frame(b.x + 50, b.y + 50, true);
    frame(b.x + 50, b.y + 50, false);
    EXPECT_TRUE(game().screen.sprite_exists(sprite::preview));
    // The red byte 0x12 of the image comes back as the lowest byte of the pixel.
    EXPECT_EQ(game().screen.pixel(900, 110), 0x12u);
}

}  // namespace
}  // namespace ombrast

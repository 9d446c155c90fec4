#include "app/main_loop.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/startup.hpp"
#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

class MainLoopTest : public ::testing::Test {
protected:
    MainLoopTest() : dir_(testing::make_temp_dir("loop")), game_(dir_) {}
    ~MainLoopTest() override { std::filesystem::remove_all(dir_); }
    Game& game() { return *game_; }

    FrameResult frame(int key = 0) {
        platform::InputFrame in;
        if (key != 0) in.keys.set(static_cast<std::size_t>(key));
        game().input.feed(in);
        return run_frame(game());
    }

    std::filesystem::path dir_;
    testing::HeadlessGame game_;
};

TEST_F(MainLoopTest, EnteringTheMenuSelectsTheEndlessTileAndRemembersTheLevel) {
    game().level = 12;
    game().menu_tile = 7;
    frame();
    EXPECT_EQ(game().menu_tile, 0);
    EXPECT_EQ(game().banner_level, 12);
    EXPECT_EQ(game().prev_game_state, GameState::Menu);
}

TEST_F(MainLoopTest, NewGameResetEmptiesTheListsButKeepsTheMenuChoice) {
    game().entities.add();
    game().shots.add();
    game().particles.add();
    game().life = 3;
    game().score = 99;
    game().boss_active = 1;
    game().boss_hp = 40;
    game().banner_frame = 50;
    game().banner_level = 4;
    game().level = 6;
    game().endless_mode = 0;
    game().mouse_button_frames = 9;
    game().held_ball = &game().shots.add();
    new_game_reset(game());
    EXPECT_TRUE(game().entities.empty());
    EXPECT_TRUE(game().shots.empty());
    EXPECT_TRUE(game().particles.empty());
    EXPECT_EQ(game().held_ball, nullptr);
    EXPECT_EQ(game().life, 100);
    EXPECT_EQ(game().score, 0);
    EXPECT_EQ(game().boss_active, 0);
    EXPECT_EQ(game().boss_hp, 0);
    EXPECT_EQ(game().banner_frame, 0);
    // Set by the menu, not by the reset.
    EXPECT_EQ(game().banner_level, 4);
    EXPECT_EQ(game().level, 6);
    EXPECT_EQ(game().mouse_button_frames, 9);
}

TEST_F(MainLoopTest, AStateSetDuringAFrameBeginsWithTheNextPass) {
    frame();
    game().game_state = GameState::Playing;
    game().life = 5;
    frame();  // entry of Playing happens first: the reset restores life
    EXPECT_EQ(game().running_state, GameState::Playing);
    EXPECT_EQ(game().prev_game_state, GameState::Playing);
    EXPECT_EQ(game().life, 100);
}

TEST_F(MainLoopTest, EscWhilePlayingReturnsToTheMenuAfterTheFrame) {
    frame();
    game().game_state = GameState::Playing;
    frame(platform::scan::esc);
    EXPECT_EQ(game().game_state, GameState::Playing);  // key still down: nothing yet
    frame();
    EXPECT_EQ(game().game_state, GameState::Menu);
    EXPECT_EQ(game().running_state, GameState::Playing);  // the frame was completed
    frame();
    EXPECT_EQ(game().running_state, GameState::Menu);
}

TEST_F(MainLoopTest, MenuQuitIsNotFlippedAndEndsTheLoop) {
    frame(platform::scan::esc);
    EXPECT_EQ(frame(), FrameResult::Quit);
    EXPECT_TRUE(game().quit);
}

}  // namespace
}  // namespace ombrast

namespace ombrast {
namespace {

// Start-up in a directory without Data/, with a corrupt image and no font face
// the game knows: it still starts, plays and draws what it can.
TEST(StartupWithoutData, TheGameStillRunsAndDrawsWhatItCan) {
    const auto dir = testing::make_temp_dir("nodata");
    {
        std::FILE* f = std::fopen((dir / "Player.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x89PNG\r\n\x1a\n this is not really a PNG", f);
        std::fclose(f);
    }
    testing::HeadlessGame game(dir);
    startup(*game);
    EXPECT_EQ(game->files.root(), dir);  // the directory change failed: files are looked for here
    EXPECT_FALSE(game->screen.sprite_exists(sprite::player));
    EXPECT_EQ(game->life, 100);

    platform::InputFrame in;
    in.mouse_x = 20 + 50;  // tile 00: one click starts the endless game
    in.mouse_y = 10 + 50;
    in.buttons = platform::button_left;
    for (int frame = 0; frame < 120; ++frame) {
        game->input.feed(in);
        ASSERT_EQ(run_frame(*game), FrameResult::Continue);
        in.buttons = (frame % 20 < 10) ? platform::button_left : 0;
    }
    EXPECT_EQ(game->game_state, GameState::Playing);
    EXPECT_GT(game->entities.count(), 0u);
    // The range circle needs no image: it is drawn in blue around the mouse.
    EXPECT_EQ(game->screen.pixel(70 + 200, 60), 0xff0000u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

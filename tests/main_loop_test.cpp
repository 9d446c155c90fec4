/*
 * Drives the main loop one pass at a time on a headless game with hand-fed keys, and checks how
 * game states begin and end. A test writes game_state, and the next pass runs that state's entry
 * work before the frame itself. Esc takes effect on release, so it needs two passes: one with the
 * key down and one without.
 */
#include "shell/main_loop.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"

namespace ombrast {
namespace {

class MainLoopTest : public ::testing::Test {
protected:
    MainLoopTest() : dir_(testing::make_temp_dir("loop")), game_(dir_) {}
    ~MainLoopTest() override { std::filesystem::remove_all(dir_); }
    Game& game() { return *game_; }

    // Each call feeds a new input frame holding at most one key, and 0 means none. A key passed
    // once therefore counts as released in the following call.
    FrameResult frame(int key = 0) {
        platform::InputFrame in;
        if (key != 0) in.keys.set(static_cast<std::size_t>(key));
        game().input.feed(in);
        return run_frame(game());
    }

    // Must stay declared before game_, which is constructed from it.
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
    // Points into the shots list, so the reset has to clear the pointer along with the list or it
    // would dangle.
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
    // Gets the entry of the menu out of the way, so that Playing is a real change of state in the
    // next pass.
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
    // running_state names the state this pass ran, while game_state already names the one the next
    // pass will enter.
    EXPECT_EQ(game().running_state, GameState::Playing);  // the frame was completed
    frame();
    EXPECT_EQ(game().running_state, GameState::Menu);
}

TEST_F(MainLoopTest, MenuQuitIsNotFlippedAndEndsTheLoop) {
    frame(platform::scan::esc);
    // The pass without the key is the release, and it reports the quit at once.
    EXPECT_EQ(frame(), FrameResult::Quit);
    EXPECT_TRUE(game().quit);
}

}  // namespace
}  // namespace ombrast

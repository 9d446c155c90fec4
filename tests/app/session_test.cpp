// The program's pass around the player's game, played in this process on a
// headless screen in a fresh copy of the game data: a finished game leaves
// its run, the table plays a row's run, the menu shows its demo.

#include "app/session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/input_script.hpp"
#include "app/kept_run.hpp"
#include "app/replay_files.hpp"
#include "app/startup.hpp"
#include "app/verify.hpp"
#include "screens/run_index.hpp"
#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using platform::InputFrame;

struct Point {
    int x, y;
};

constexpr int key_esc = 1;
constexpr int key_enter = 28;

InputFrame at(int x, int y, bool left = false) {
    InputFrame input;
    input.mouse_x = x;
    input.mouse_y = y;
    input.buttons = left ? platform::button_left : 0;
    return input;
}

InputFrame with_key(InputFrame input, int key) {
    input.keys.set(static_cast<std::size_t>(key));
    return input;
}

// The player's game with its session, on a fresh player's copy of the data.
class SessionTest : public ::testing::Test {
protected:
    SessionTest() : root_(testing::make_temp_dir("session")) {
        fs::copy(testing::generated_data_dir(), data(), fs::copy_options::recursive);
        fs::remove(data() / "Highscore.txt");
        fs::remove_all(data() / "Replays");
        screen_ = testing::open_headless_screen();
        begin(7);
    }
    ~SessionTest() override {
        end();
        screen_.reset();
        fs::remove_all(root_);
    }

    // The program starts afresh with this seed.
    void begin(std::uint64_t seed) {
        end();
        game_ = std::make_unique<Game>(*screen_, platform::Files(data()), seed);
        startup(*game_);
        session_ = std::make_unique<Session>(*game_, true);
    }
    void end() {
        session_.reset();
        if (game_) shutdown(*game_);
        game_.reset();
    }

    fs::path data() const { return root_ / "Data"; }
    Game& game() { return *game_; }

    bool step(InputFrame input) { return session_->step(input) == FrameResult::Continue; }
    void hold(InputFrame input, int frames) {
        for (int i = 0; i < frames; ++i) step(input);
    }
    // A click: the button down for a frame, then up.
    void click(int x, int y) {
        step(at(x, y, true));
        step(at(x, y));
    }
    void tap(InputFrame input, int key) {
        step(with_key(input, key));
        step(input);
    }
    // Holds the input until the game has ended; false when it never does.
    bool play_until_over(InputFrame input, int limit = 30000) {
        for (int i = 0; i < limit; ++i) {
            step(input);
            if (game().running_state == GameState::Highscores) return true;
        }
        return false;
    }
    // Plays a recorded script while pass returns true for the game.
    template <typename While>
    void play_script(const fs::path& path, While&& pass) {
        const ScriptLoad load = load_input_script(path.string());
        ASSERT_TRUE(load.script) << load.error;
        begin(load.script->seed.value_or(0));
        ScriptPlayer player(*load.script);
        for (std::int64_t frame = 0; pass(game()); ++frame) {
            ASSERT_TRUE(step(player.input_at(frame))) << "the script quit at frame " << frame;
        }
    }
    fs::path only_run() {
        const auto runs = list_runs(game().player_files);
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? fs::path() : data() / "Replays" / runs.front();
    }
    // With OMBRAST_SHOT_DIR set, the picture on the screen is saved there as NAME.png.
    void save_shot(const std::string& name) {
        const char* dir = std::getenv("OMBRAST_SHOT_DIR");
        if (dir == nullptr) return;
        screen_->sprite_grab(sprite::screenshot, 0, 0, platform::screen_width, platform::screen_height);
        screen_->sprite_save(sprite::screenshot, (fs::path(dir) / (name + ".png")).string());
    }

    fs::path root_;
    std::unique_ptr<platform::Screen> screen_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Session> session_;
};

const Point endless_tile{70, 60};

TEST_F(SessionTest, AGameToGameOverLeavesARunThatVerifies) {
    click(endless_tile.x, endless_tile.y);
    ASSERT_TRUE(play_until_over(at(512, 600)));
    const fs::path run = only_run();
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(game().finished_run, run.filename().string());
    const Verdict verdict = verify_replay(run.string(), data());
    EXPECT_EQ(verdict.exit_code, 0) << verdict.line;
    EXPECT_NE(verdict.line.find("tile 00"), std::string::npos) << verdict.line;
    EXPECT_NE(verdict.line.find("lost"), std::string::npos) << verdict.line;
}

// The second game of a session starts where the first left the generator and
// the button counter: its run must still replay from a fresh start.
TEST_F(SessionTest, ASecondGameBegunWithTheButtonStillCountedVerifies) {
    click(endless_tile.x, endless_tile.y);
    hold(at(512, 600), 200);
    ASSERT_TRUE(play_until_over(at(512, 600, true)));  // lost with the button held
    ASSERT_GT(game().mouse_button_frames, 0);
    tap(at(512, 600, true), key_enter);                // the table is left with Enter
    step(at(endless_tile.x, endless_tile.y));          // let go on the menu, press on the tile
    step(at(endless_tile.x, endless_tile.y, true));
    hold(at(endless_tile.x, endless_tile.y, true), 30);  // held into the game: no ball while counted on
    ASSERT_EQ(game().running_state, GameState::Playing);
    EXPECT_GT(game().mouse_button_frames, 30);
    hold(at(400, 500), 100);
    ASSERT_TRUE(play_until_over(at(600, 500, true)));

    const auto runs = list_runs(game().player_files);
    ASSERT_EQ(runs.size(), 2u);
    for (const std::string& run : runs) {
        const Verdict verdict = verify_replay((data() / "Replays" / run).string(), data());
        EXPECT_EQ(verdict.exit_code, 0) << run << ": " << verdict.line;
    }
}

const fs::path boss_fight = fs::path(OMBRAST_REPLAY_DIR) / "boss_fight.rec";

// True until the pass that leaves the table (its rows and runs are saved then).
bool until_table_left(const Game& g) {
    return g.running_state != GameState::Highscores || g.game_state != GameState::Menu;
}

TEST_F(SessionTest, TheRowsRunPlaysAndEscReturnsToTheTable) {
    // The autopilot beats the boss, names the row and leaves the table.
    play_script(boss_fight, until_table_left);
    const fs::path run = only_run();
    ASSERT_FALSE(run.empty());
    const KeptRunLoad load = load_kept_run(run.string());
    ASSERT_TRUE(load.header);
    EXPECT_FALSE(load.header->name.empty()) << "the typed name goes into the run";
    EXPECT_TRUE(load.header->won);
    EXPECT_EQ(verify_replay(run.string(), data()).exit_code, 0);

    const Point highscore_button{20 + 335 + 155, 725};
    hold(at(500, 500), 2);
    click(highscore_button.x, highscore_button.y);
    hold(at(500, 500), 2);
    ASSERT_EQ(game().running_state, GameState::Highscores);
    ASSERT_EQ(game().highscores[0].run, run.filename().string());

    click(500, 150);  // row 0
    ASSERT_TRUE(session_->watching_row());
    hold(at(500, 150), 400);
    EXPECT_EQ(game().running_state, GameState::Highscores) << "the table stands still under the run";
    save_shot("watched_from_table");
    tap(at(500, 150), 57);  // Space: faster
    EXPECT_EQ(game().watch_speed, 2);
    tap(at(500, 150), key_esc);
    EXPECT_FALSE(session_->watching_row());
    EXPECT_EQ(game().watch_row, -1);
    hold(at(500, 150), 3);
    EXPECT_EQ(game().game_state, GameState::Highscores) << "Esc from the run leaves the table open";
}

TEST_F(SessionTest, ARowWhoseRunIsOfAnotherVersionIsRefused) {
    play_script(boss_fight, until_table_left);
    const fs::path run = only_run();
    std::string text = testing::read_file(run);
    text.replace(text.find("# simulation "), 14, "# simulation 0");
    testing::write_file(run, text);
    hold(at(500, 500), 2);
    click(20 + 335 + 155, 725);
    hold(at(500, 500), 2);
    ASSERT_EQ(game().running_state, GameState::Highscores);
    ASSERT_FALSE(game().highscores[0].run.empty());
    click(500, 150);
    EXPECT_TRUE(session_->watching_row()) << "the refusal is shown until Esc";
    hold(at(500, 150), 5);
    tap(at(500, 150), key_esc);
    EXPECT_FALSE(session_->watching_row());
    EXPECT_EQ(game().game_state, GameState::Highscores);
}

struct DemoEnd {
    const char* what;
    InputFrame input;  // the first input after the rest, held a few frames
};

void PrintTo(const DemoEnd& end, std::ostream* os) { *os << end.what; }

class DemoTest : public SessionTest, public ::testing::WithParamInterface<DemoEnd> {};

const Point tile_five{6 * 110 - 90 + 50, 60};  // the sixth box of the first row

// The first input ends the demo and is not acted on, however long it is held.
TEST_P(DemoTest, StartsAfterItsRestAndTheFirstInputEndsItUnacted) {
    const InputFrame rest = at(900, 400);
    step(rest);  // the pointer moved there: the rest begins after this frame
    hold(rest, demo_after_frames - 1);
    EXPECT_FALSE(session_->showing_demo());
    step(rest);
    ASSERT_TRUE(session_->showing_demo()) << "the shipped demo plays after 1800 idle frames";
    hold(rest, 300);
    save_shot("demo_on_menu");

    const InputFrame ending = GetParam().input;
    hold(ending, 5);
    EXPECT_FALSE(session_->showing_demo());
    EXPECT_EQ(game().menu_tile, 0) << GetParam().what;
    EXPECT_FALSE(game().quit) << GetParam().what;
    step(at(ending.mouse_x, ending.mouse_y));  // let go: nothing happens either
    EXPECT_EQ(game().menu_tile, 0);
    EXPECT_FALSE(game().quit);
    EXPECT_EQ(game().running_state, GameState::Menu);

    click(tile_five.x, tile_five.y);  // the next click acts
    EXPECT_EQ(game().menu_tile, 5);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DemoTest,
                         ::testing::Values(DemoEnd{"a click on tile 05", at(tile_five.x, tile_five.y, true)},
                                           DemoEnd{"Esc", with_key(at(900, 400), key_esc)},
                                           DemoEnd{"the pointer moved", at(tile_five.x, tile_five.y)}),
                         [](const ::testing::TestParamInfo<DemoEnd>& info) { return std::to_string(info.index); });

TEST_F(SessionTest, ThePlayersBestRunIsTheDemoOnceTheTableHasOne) {
    play_script(boss_fight, until_table_left);
    EXPECT_EQ(best_row_run(game().player_files), only_run().filename().string());
    fs::remove(data() / "Demo.rec");
    hold(at(900, 400), demo_after_frames + 1);
    EXPECT_TRUE(session_->showing_demo());
}

}  // namespace
}  // namespace ombrast

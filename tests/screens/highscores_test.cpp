#include "screens/highscore_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "screens/guidance.hpp"
#include "screens/key_maps.hpp"
#include "screens/name_fit.hpp"
#include "state/assets.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using platform::scan::backspace;
using platform::scan::enter;
using platform::scan::esc;

constexpr int key_a = 30;
constexpr int key_b = 48;
constexpr int key_c = 46;
constexpr int key_pipe = 86;

using testing::read_file;
using testing::write_file;

// Ten rows "r<score>|<score>" for the scores 100, 200, ..., 1000, best first.
std::string ten_rows() {
    std::string text;
    for (int s = 1000; s >= 100; s -= 100) text += "r" + std::to_string(s) + "|" + std::to_string(s) + "\r\n";
    return text;
}

class HighscoresTest : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("highscores");
    testing::HeadlessGame game{dir};
    fs::path file = dir / "Highscore.txt";

    void SetUp() override {
        write_file(dir / "Key.txt", "30=a\r\n48=b\r\n46=c\r\n86=|\r\n");
        load_key_maps(*game);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The main loop enters the screen with prev_game_state still the old state.
    void enter_after_game(std::int64_t score) {
        game->prev_game_state = GameState::Playing;
        game->score = score;
        game->game_state = GameState::Highscores;
        enter_highscores(*game);
    }
    void enter_from_menu() {
        game->prev_game_state = GameState::Menu;
        game->game_state = GameState::Highscores;
        enter_highscores(*game);
    }

    void frame(std::initializer_list<int> codes) {
        platform::InputFrame input;
        for (int code : codes) input.keys.set(static_cast<std::size_t>(code));
        game->input.feed(input);
        highscores_frame(*game);
    }
    void tap(int code) {
        frame({code});
        frame({});
    }
    void type(std::initializer_list<int> codes) {
        for (int code : codes) tap(code);
    }

    const HighscoreEntry& row(int i) const { return game.game->highscores[static_cast<std::size_t>(i)]; }
    int naming_row() const {
        const auto& h = game.game->highscores;
        const auto it = std::find_if(h.begin(), h.end(), [](const HighscoreEntry& e) { return e.naming == 1; });
        return it == h.end() ? -1 : static_cast<int>(it - h.begin());
    }
};

TEST_F(HighscoresTest, WithoutAFileTheTableHasTenEmptyRows) {
    game->score = 77;
    enter_from_menu();
    for (int i = 0; i <= highscore_rows; ++i) {
        EXPECT_EQ(row(i).name, "") << i;
        EXPECT_EQ(row(i).score, 0) << i;
        EXPECT_EQ(row(i).naming, 0) << i;
    }
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->blink_frames, 0);
    tap(esc);
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_EQ(read_file(file), "");
}

TEST_F(HighscoresTest, FirstGameIsNamedInRowZeroAndSavedAsOneLine) {
    enter_after_game(1250);
    EXPECT_EQ(naming_row(), 0);
    EXPECT_EQ(row(0).score, 1250);
    type({key_a, key_b, key_c});
    EXPECT_EQ(row(0).name, "abc");
    tap(enter);
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_EQ(read_file(file), "abc|1250\r\n");
}

TEST_F(HighscoresTest, NewScoreTakesItsPlaceAmongTheStoredRows) {
    write_file(file, ten_rows());
    enter_after_game(450);
    EXPECT_EQ(naming_row(), 6);  // below 1000..500, above 400
    EXPECT_EQ(row(5).score, 500);
    EXPECT_EQ(row(7).score, 400);
    EXPECT_EQ(row(10).score, 100);  // pushed out of the shown rows
    type({key_b});
    tap(enter);
    std::string expected;
    for (int s = 1000; s >= 500; s -= 100) expected += "r" + std::to_string(s) + "|" + std::to_string(s) + "\r\n";
    expected += "b|450\r\n";
    for (int s = 400; s >= 200; s -= 100) expected += "r" + std::to_string(s) + "|" + std::to_string(s) + "\r\n";
    EXPECT_EQ(read_file(file), expected);
}

TEST_F(HighscoresTest, AnEmptyNameIsNotSavedAndThePushedOutRowIsGone) {
    write_file(file, ten_rows());
    enter_after_game(2000);
    EXPECT_EQ(naming_row(), 0);
    tap(enter);
    const std::string saved = read_file(file);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 9);
    EXPECT_EQ(saved.find("r100|"), std::string::npos);
    EXPECT_EQ(saved.substr(0, 10), "r1000|1000");
}

TEST_F(HighscoresTest, AScoreBelowAllTenIsNeitherShownNorNamedNorSaved) {
    write_file(file, ten_rows());
    enter_after_game(50);
    EXPECT_EQ(naming_row(), highscore_rows);
    EXPECT_EQ(row(10).score, 50);
    type({key_a});
    EXPECT_EQ(row(10).name, "");
    tap(enter);
    EXPECT_EQ(read_file(file), ten_rows());
}

TEST_F(HighscoresTest, EscFromTheMenuRewritesTheFileSorted) {
    write_file(file, "a|5\nb|20\rc|10\r\n|30\r\nd|7\r\ne|1\r\nf|2\r\ng|3\r\nh|4\r\ni|6\r\nlate|999\r\n");
    enter_from_menu();
    tap(esc);
    // The unnamed row is dropped, the eleventh line is ignored.
    EXPECT_EQ(read_file(file), "b|20\r\nc|10\r\nd|7\r\ni|6\r\na|5\r\nh|4\r\ng|3\r\nf|2\r\ne|1\r\n");
}

TEST_F(HighscoresTest, KeysPressedAsEnterIsReleasedAreNotSaved) {
    enter_after_game(300);
    type({key_a});
    frame({enter});
    frame({key_b});  // Enter goes up as b goes down
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_EQ(read_file(file), "a|300\r\n");
}

TEST_F(HighscoresTest, StoredLinesReadAsNameAndScore) {
    struct Case {
        const char* line;
        const char* name;
        std::int32_t score;
    };
    const std::vector<Case> cases{
        {"plain", "plain", 0},                   // no separator: all name, score 0
        {"ABC|1250", "ABC", 1250},
        {"two|12|99", "two", 12},                // the score ends at the second separator
        {"blank| \t-7xyz", "blank", -7},         // blanks and sign, digits up to the first other character
        {"letters|abc", "letters", 0},
        {"plus|+15", "plus", 15},
        {"wide|4294967297", "wide", 1},          // only the low 32 bits remain
        {"half|2147483648", "half", INT32_MIN},
        {" spaced |3", " spaced ", 3},
    };
    for (const Case& c : cases) {
        write_file(file, std::string(c.line) + "\r\n");
        enter_from_menu();
        const auto& h = game->highscores;
        const auto it = std::find_if(h.begin(), h.end(), [&](const HighscoreEntry& e) { return e.name == c.name; });
        ASSERT_NE(it, h.end()) << c.line;
        EXPECT_EQ(it->score, c.score) << c.line;
    }
}

TEST_F(HighscoresTest, OnlyTheLow32BitsOfTheGameScoreEnterTheTable) {
    enter_after_game((std::int64_t{1} << 32) + 7);
    EXPECT_EQ(naming_row(), 0);
    EXPECT_EQ(row(0).score, 7);
    enter_after_game(std::int64_t{1} << 31);  // shows as negative, below the ten free rows
    EXPECT_EQ(naming_row(), highscore_rows);
    EXPECT_EQ(row(10).score, INT32_MIN);
}

// A full disk: the new table cannot be written, not even by root.
TEST_F(HighscoresTest, AFailedSaveLeavesTheStoredTableIntactAndSaysSoOnce) {
    write_file(file, ten_rows());
    enter_after_game(5000);
    type({key_a});
    testing::StderrCatcher stderr_text;
    {
        const testing::FileSizeLimit full_disk(16);
        tap(enter);
    }
    const std::string said = stderr_text.finish();
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_EQ(read_file(file), ten_rows());
    EXPECT_EQ(testing::entries_in(dir), 3u) << "only Key.txt, the table and its lock file";
    EXPECT_TRUE(fs::is_regular_file(dir / ".Highscore.txt.lock"));
    EXPECT_EQ(said.rfind("ombrast: ", 0), 0u) << said;
    EXPECT_NE(said.find("Highscore.txt"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // The game goes on: the next visit saves as usual.
    enter_from_menu();
    tap(esc);
    EXPECT_EQ(read_file(file), ten_rows());
}

// A planted temporary name, a link to a table beside it and its permission
// bits: the save goes through them all.
TEST_F(HighscoresTest, SavingKeepsALinkedTableAndItsPermissions) {
    write_file(dir / "table.txt", ten_rows());
    fs::permissions(dir / "table.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("table.txt", file);
    fs::create_directory(dir / "Highscore.txt.tmp");
    enter_after_game(5000);
    type({key_a});
    tap(enter);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(read_file(dir / "table.txt").substr(0, 8), "a|5000\r\n");
    EXPECT_EQ(fs::status(dir / "table.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HighscoresTest, TypedSeparatorsAreDroppedSoTheNameReadsBack) {
    enter_after_game(300);
    type({key_a, key_pipe, key_b});
    EXPECT_EQ(row(0).name, "ab");
    tap(enter);
    EXPECT_EQ(read_file(file), "ab|300\r\n");
    enter_from_menu();
    EXPECT_EQ(row(0).name, "ab");
    EXPECT_EQ(row(0).score, 300);
}

TEST_F(HighscoresTest, BackspaceRemovesOneCharacterPerPress) {
    enter_after_game(300);
    type({key_a, key_b});
    frame({backspace});
    frame({backspace});  // held: no repeat
    frame({backspace});
    EXPECT_EQ(row(0).name, "a");
    frame({});
    type({backspace, backspace});  // the second finds an empty name
    EXPECT_EQ(row(0).name, "");
    type({key_c});
    EXPECT_EQ(row(0).name, "c");
}

TEST_F(HighscoresTest, AReplayNeverWritesTheTable) {
    game->save_highscores = false;
    enter_after_game(300);
    type({key_a});
    tap(enter);
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_FALSE(fs::exists(file));
    write_file(file, "kept|1\r\n");
    enter_from_menu();
    tap(esc);
    EXPECT_EQ(read_file(file), "kept|1\r\n");
}

// Drawing: the rows in their colours and the blinking cursor.
class HighscoresDrawingTest : public HighscoresTest {
protected:
    void SetUp() override {
        HighscoresTest::SetUp();
        game->screen.font_load(font::score_list, "Courier New", 50);
        game->screen.font_load(font::title, "Arial", 70);
    }
    // Every colour that appears in the box.
    std::vector<Color> colours_in(int x0, int y0, int x1, int y1) {
        std::vector<Color> found;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) found.push_back(game->screen.pixel(x, y));
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
    bool has(const std::vector<Color>& colours, Color c) {
        return std::binary_search(colours.begin(), colours.end(), c);
    }
    bool lit(int x0, int y0, int x1, int y1) {
        const auto c = colours_in(x0, y0, x1, y1);
        return c.size() > 1 || (c.size() == 1 && c[0] != 0);
    }
};

TEST_F(HighscoresDrawingTest, CursorBlinksInTheNamedRow) {
    enter_after_game(300);
    frame({});  // blink 1: cursor on
    // Inside the frame that marks the row (y 119..177).
    EXPECT_TRUE(lit(10, 120, 60, 177));
    while (game->blink_frames < 30) frame({});
    EXPECT_FALSE(lit(10, 120, 60, 177));
    while (game->blink_frames != 1) frame({});  // wraps after 60
    EXPECT_TRUE(lit(10, 120, 60, 177));
}

TEST_F(HighscoresDrawingTest, RowsRunFromGreenToRedWithScoresRightAligned) {
    std::string text;
    for (int i = 0; i < highscore_rows; ++i) text += "MMMM|" + std::to_string(100000 - i) + "\r\n";
    write_file(file, text);
    game->result_title = "Game Over";
    game->result_title_color = 0xff;
    enter_from_menu();
    frame({});
    EXPECT_TRUE(has(colours_in(312, 10, 712, 90), 0xff));
    for (int i = 0; i < highscore_rows; ++i) {
        const Color expected = static_cast<Color>(i * 255 / 9) + static_cast<Color>((9 - i) * 255 / 9) * 256;
        const int y = 120 + 60 * i;
        EXPECT_TRUE(has(colours_in(10, y, 200, y + 55), expected)) << "name of row " << i;
        EXPECT_TRUE(has(colours_in(800, y, 1015, y + 55), expected)) << "score of row " << i;
        EXPECT_FALSE(lit(1015, y, 1024, y + 55)) << "score of row " << i << " ends at 1014";
        EXPECT_TRUE(lit(995, y, 1015, y + 55)) << "score of row " << i << " reaches 1014";
    }
}

// Only the frame in which the left button goes down counts, and only while
// no name is being typed; a click saves like Esc.
TEST_F(HighscoresTest, ALeftClickLeavesTheTableUnlessANameIsTyped) {
    platform::InputFrame click;
    click.buttons = platform::button_left;
    enter_after_game(300);
    type({key_a});
    game->input.feed(click);
    highscores_frame(*game);
    frame({});
    EXPECT_EQ(game->game_state, GameState::Highscores);  // typing a name: the click does nothing

    write_file(file, "kept|5\n");
    enter_from_menu();
    game->input.feed(click);
    highscores_frame(*game);
    EXPECT_EQ(game->game_state, GameState::Menu);
    EXPECT_EQ(read_file(file), "kept|5\r\n");
}

TEST_F(HighscoresTest, AClickAfterAGameBelowTheTenLeaves) {
    write_file(file, ten_rows());
    enter_after_game(50);  // entry 10: nobody types a name
    platform::InputFrame click;
    click.buttons = platform::button_left;
    game->input.feed(click);
    highscores_frame(*game);
    EXPECT_EQ(game->game_state, GameState::Menu);
}

// Without the table's font every character counts as one 30-pixel cell.
TEST_F(HighscoresTest, TypingStopsAtTheNameWidthLimit) {
    enter_after_game(300);
    for (int i = 0; i < 30; ++i) type({key_a});
    EXPECT_EQ(row(0).name, std::string(21, 'a'));
    type({backspace, key_b, key_c});  // room for one again
    EXPECT_EQ(row(0).name, std::string(20, 'a') + "b");
    tap(enter);
    EXPECT_EQ(read_file(file), std::string(20, 'a') + "b|300\r\n");
}

TEST_F(HighscoresDrawingTest, TypingStopsAtTheNameWidthLimitInTheTablesFont) {
    enter_after_game(300);
    for (int i = 0; i < 30; ++i) type({key_a, key_b});
    const std::string& name = row(0).name;
    EXPECT_LE(name_width(*game, name), name_width_limit);
    EXPECT_GT(name_width(*game, name + "a"), name_width_limit);
    EXPECT_EQ(name.size(), 21u);
}

// The limit leaves room for the cursor and a gap before the widest score.
TEST_F(HighscoresDrawingTest, ANameAndItsCursorEndBeforeTheWidestScore) {
    auto& screen = game->screen;
    screen.draw_font(font::score_list);
    const int widest_score_left = 1014 - screen.text_width("-2147483648");
    EXPECT_LT(10 + name_width_limit + screen.text_width("|"), widest_score_left);
}

TEST_F(HighscoresDrawingTest, ALongStoredNameIsCutOnScreenAndKeptWholeInTheFile) {
    const std::string long_name(40, 'W');
    write_file(file, long_name + "|2147483647\r\n");
    enter_from_menu();
    const std::string shown = fitted_name(*game, long_name);
    EXPECT_EQ(shown, std::string(20, 'W') + "\x85");
    EXPECT_LE(name_width(*game, shown), name_width_limit);
    EXPECT_EQ(fitted_name(*game, std::string(21, 'W')), std::string(21, 'W'));
    frame({});
    // Row 0: the cut name ends before the score column starts; nothing in between.
    game->screen.draw_font(font::score_list);
    const int score_left = 1014 - game->screen.text_width("2147483647");
    EXPECT_TRUE(lit(600, 120, 10 + name_width_limit, 177));
    EXPECT_FALSE(lit(10 + name_width_limit + 1, 120, score_left, 177));
    tap(esc);
    EXPECT_EQ(read_file(file), long_name + "|2147483647\r\n");
}

// A stored name of a megabyte is cut like a short one: only the head that
// could ever fit is measured (once per length tried), so the table shows at once.
TEST_F(HighscoresDrawingTest, AMegabyteNameIsCutLikeAShortOne) {
    enter_from_menu();
    std::string huge(1 << 20, 'W');
    huge[5] = 'i';  // a narrow letter, if the face is not monospaced
    EXPECT_EQ(fitted_name(*game, huge), fitted_name(*game, huge.substr(0, 100)));
    EXPECT_LE(name_width(*game, fitted_name(*game, huge)), name_width_limit);
    EXPECT_EQ(fitted_name(*game, huge).back(), '\x85');
}

TEST_F(HighscoresDrawingTest, TheRowBeingNamedIsFramedAndTheGuidanceSaysHowToGoOn) {
    game->screen.font_load(font::guidance, "Arial", 20);
    write_file(file, ten_rows());
    enter_after_game(450);  // row 6
    frame({});
    const int y = 120 + 60 * 6;
    EXPECT_EQ(game->screen.pixel(4, y - 1), 0xffffffu);
    EXPECT_EQ(game->screen.pixel(512, y + 57), 0xffffffu);
    EXPECT_EQ(game->screen.pixel(1019, y + 20), 0xffffffu);
    EXPECT_NE(game->screen.pixel(4, y - 61), 0xffffffu);  // row 5 carries no frame
    const int top = guidance_top(*game);
    EXPECT_TRUE(has(colours_in(0, top, 1024, 768), 0xaaaaaa));
    // The line lies below the last row's text.
    game->screen.draw_font(font::score_list);
    EXPECT_GT(top, 120 + 60 * 9 + game->screen.text_height("0"));
}

// The two guidance lines differ: what is drawn at the bottom changes with the naming.
TEST_F(HighscoresDrawingTest, TheGuidanceLineChangesWhenNoNameIsTyped) {
    game->screen.font_load(font::guidance, "Arial", 20);
    enter_after_game(450);
    frame({});
    const int top = guidance_top(*game);
    const platform::Image naming = game->screen.read_screen();
    enter_from_menu();
    frame({});
    const platform::Image browsing = game->screen.read_screen();
    const auto row_bytes = static_cast<std::size_t>(platform::screen_width) * 4;
    const auto from = static_cast<std::size_t>(top) * row_bytes;
    EXPECT_FALSE(std::equal(naming.rgba.begin() + static_cast<std::ptrdiff_t>(from), naming.rgba.end(),
                            browsing.rgba.begin() + static_cast<std::ptrdiff_t>(from)));
}

// An installed game reads and writes the table among the player's own files;
// the data directory's copy is never touched.
TEST_F(HighscoresTest, TheTableLivesAmongThePlayersFiles) {
    const fs::path player = dir / "player";
    fs::create_directory(player);
    write_file(file, "Data|5\r\n");
    write_file(player / "Highscore.txt", "Mine|7\r\n");
    game->player_files = platform::Files(player);
    enter_from_menu();
    EXPECT_EQ(row(0).name, "Mine");
    EXPECT_EQ(row(1).name, "");
    tap(esc);
    EXPECT_EQ(read_file(player / "Highscore.txt"), "Mine|7\r\n");
    EXPECT_EQ(read_file(file), "Data|5\r\n");

    // On the first visit the player's table is made there.
    fs::remove(player / "Highscore.txt");
    enter_from_menu();
    EXPECT_TRUE(fs::exists(player / "Highscore.txt"));
}

}  // namespace
}  // namespace ombrast

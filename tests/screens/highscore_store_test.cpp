#include "screens/highscore_store.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

HighscoreEntry row(const std::string& name, std::int32_t score, std::uint8_t naming = 0) {
    return HighscoreEntry{name, score, naming, {}};
}

// The eleven entries as the screen holds them: the rows loaded, the pending
// one among them, sorted.
std::vector<HighscoreEntry> shown_table(std::vector<HighscoreEntry> loaded, const HighscoreEntry& pending) {
    loaded.resize(highscore_rows);
    loaded.push_back(pending);
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    return loaded;
}

HighscoreRows rows_of(std::vector<HighscoreEntry> rows) {
    HighscoreRows out{};
    std::copy_n(rows.begin(), std::min<std::size_t>(rows.size(), out.size()), out.begin());
    return out;
}

std::vector<std::string> names(const HighscoreRows& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        if (!r.name.empty()) out.push_back(r.name + "|" + std::to_string(r.score));
    }
    return out;
}

struct MergeCase {
    const char* name;
    std::vector<HighscoreEntry> loaded;  // the table when this game loaded it
    HighscoreEntry pending;
    std::vector<HighscoreEntry> on_disk;  // the table when it saves
    std::vector<std::string> saved;
};

TEST(MergeHighscores, KeepsWhatAnotherGameSavedMeanwhile) {
    const std::vector<MergeCase> cases{
        {"nobody else saved", {row("a", 30), row("b", 10)}, row("me", 20, 1), {row("a", 30), row("b", 10)},
         {"a|30", "me|20", "b|10"}},
        {"another game added a row", {row("a", 30)}, row("me", 20, 1), {row("a", 30), row("other", 25)},
         {"a|30", "other|25", "me|20"}},
        {"both games scored the same", {}, row("x", 5, 1), {row("x", 5)}, {"x|5", "x|5"}},
        {"an unnamed entry is not saved", {row("a", 30)}, row("", 40, 1), {row("a", 30), row("o", 1)},
         {"a|30", "o|1"}},
        {"a visit from the menu rewrites what is there", {row("a", 30)}, row("", 0), {row("a", 30), row("o", 31)},
         {"o|31", "a|30"}},
        {"ten rows stay ten, best first",
         {row("r9", 9), row("r8", 8), row("r7", 7), row("r6", 6), row("r5", 5), row("r4", 4), row("r3", 3),
          row("r2", 2), row("r1", 1), row("r0", 0)},
         row("me", 10, 1),
         {row("other", 11), row("r9", 9), row("r8", 8), row("r7", 7), row("r6", 6), row("r5", 5), row("r4", 4),
          row("r3", 3), row("r2", 2), row("r1", 1)},
         {"other|11", "me|10", "r9|9", "r8|8", "r7|7", "r6|6", "r5|5", "r4|4", "r3|3", "r2|2"}},
    };
    for (const MergeCase& c : cases) {
        const auto shown = shown_table(c.loaded, c.pending);
        EXPECT_EQ(names(merge_highscores(shown, rows_of(c.on_disk))), c.saved) << c.name;
    }
}

class HighscoreStoreTest : public ::testing::Test {
protected:
    fs::path dir = testing::make_temp_dir("store");
    platform::Files files{dir};
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
};

// A table that is there but cannot be read is shown empty and never saved over.
TEST_F(HighscoreStoreTest, ATableThatCannotBeReadIsNeverSavedOver) {
    const bool root = ::geteuid() == 0;
    // Root reads a file of mode 000, so it gets one too large to read instead.
    const std::string kept = root ? std::string((1u << 20) + 1, 'x') : std::string("a|1\r\nb|2\r\n");
    write_file(dir / "Highscore.txt", kept);
    if (!root) fs::permissions(dir / "Highscore.txt", fs::perms::none);
    testing::StderrCatcher said;
    const HighscoreLoad load = load_highscore_table(files);
    EXPECT_FALSE(load.readable);
    EXPECT_EQ(load.rows[0].name, "");
    std::string error;
    const auto shown = shown_table({}, row("me", 5, 0));
    EXPECT_FALSE(save_highscore_table(files, shown, error));
    EXPECT_FALSE(save_highscore_table(files, shown, error));
    const std::string text = said.finish();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "said once: " << text;
    EXPECT_NE(text.find("never saved over"), std::string::npos) << text;
    fs::permissions(dir / "Highscore.txt", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_file(dir / "Highscore.txt"), kept);
}

// One game's run of saves: load the table, score higher than ever before,
// save. Each process checks on every load that its last row is still there,
// unless ten better rows pushed it out; the exit code says how many were lost.
int save_many(const platform::Files& files, int process, int saves) {
    int lost = 0;
    std::int32_t last = -1;
    for (int i = 0; i < saves; ++i) {
        const HighscoreLoad load = load_highscore_table(files);
        if (last >= 0) {
            const auto& r = load.rows;
            const bool there = std::any_of(r.begin(), r.end(), [&](const auto& e) { return e.score == last; });
            const auto better = std::count_if(r.begin(), r.end(), [&](const auto& e) { return e.score > last; });
            if (!there && better < highscore_rows) ++lost;
        }
        last = 2 * i + process;  // the two processes' scores interleave and only grow
        std::vector<HighscoreEntry> loaded(load.rows.begin(), load.rows.end());
        std::string error;
        if (!save_highscore_table(files, shown_table(loaded, row("p" + std::to_string(process), last, 1)), error)) {
            return 100;
        }
    }
    return std::min(lost, 99);
}

int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two games saving the one table 200 times each, at the same moments: no row
// is ever lost, and the table ends as the ten best of all 400.
TEST_F(HighscoreStoreTest, TwoGamesSavingAtOnceKeepEveryRow) {
    constexpr int saves = 200;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) _exit(save_many(files, p, saves));
        ASSERT_GT(children[p], 0);
    }
    for (pid_t child : children) EXPECT_EQ(exit_status(child), 0) << "rows lost (100: a save failed)";
    std::vector<std::string> best;
    for (int score = 2 * saves - 1; score >= 2 * saves - highscore_rows; --score) {
        best.push_back("p" + std::to_string(score % 2) + "|" + std::to_string(score));
    }
    EXPECT_EQ(names(load_highscore_table(files).rows), best);
    EXPECT_EQ(testing::entries_in(dir), 2u) << "the table and its lock file, no temporary file";
}

// Games killed at random moments of their saves leave at most temporary
// files that the next start removes (it takes those older than a minute).
TEST_F(HighscoreStoreTest, ASaveKilledAtRandomLeavesNoTemporaryFileAfterTheNextStart) {
    // One whole save first: on a loaded machine every killed save may die
    // before it is through, and the table must then still be this one.
    std::string first_error;
    ASSERT_TRUE(save_highscore_table(files, shown_table({}, row("k", 1, 1)), first_error)) << first_error;
    for (int round = 0; round < 60; ++round) {
        const pid_t saver = fork();
        if (saver == 0) {
            for (int i = 0;; ++i) {
                std::string error;
                save_highscore_table(files, shown_table({}, row("k", i + 1, 1)), error);  // 0 is no score
            }
        }
        ASSERT_GT(saver, 0);
        ::usleep(static_cast<useconds_t>(200 + (round * 7919) % 3000));
        kill(saver, SIGKILL);
        EXPECT_EQ(exit_status(saver), 128 + SIGKILL);
    }
    // As if the next start came a minute later.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const auto& entry : fs::directory_iterator(dir)) fs::last_write_time(entry.path(), long_ago);
    platform::remove_stale_temporary_files(dir);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".Highscore.txt.lock", "Highscore.txt"}));
    EXPECT_EQ(load_highscore_table(files).rows[0].name, "k") << "the table is whole";
}

TEST(StaleTemporaryFiles, OnlyOursAndOnlyOldOnesGo) {
    const fs::path dir = testing::make_temp_dir("stale");
    for (const char* name : {".ombrast-save-123-4-0", ".ombrast-save-AbC123", ".Highscore.txt.x1Y2z3",
                             ".Screen_12.png.Ab3dE9", "Highscore.txt", ".ombrast-save-", ".notes.txt.abcdef",
                             ".Screen_x.png.abcdef", "Screen_1.png"}) {
        write_file(dir / name, "x");
    }
    write_file(dir / ".ombrast-save-fresh", "x");
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != ".ombrast-save-fresh") fs::last_write_time(entry.path(), long_ago);
    }
    EXPECT_EQ(platform::remove_stale_temporary_files(dir), 4);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".Screen_x.png.abcdef", ".notes.txt.abcdef", ".ombrast-save-",
                                              ".ombrast-save-fresh", "Highscore.txt", "Screen_1.png"}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

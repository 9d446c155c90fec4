/*
 * Exercises file access against a real scratch directory: splitting and reading lines, bounded
 * reads of regular files, key=value parsing, and above all replacing a whole table on disk.
 * Failures are provoked for real, with a file size limit, symbolic links, a FIFO and child
 * processes that are killed while saving. After a save the tests look at the resulting bytes, and
 * where it matters at the permission bits and the number of directory entries, which gives away a
 * forgotten temporary file. The multi-process tests share helpers that build two distinct tables,
 * so that a reader can tell a whole table from a mixture.
 */
#include "platform/files/files.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace ombrast::platform {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using testing::read_file;
using testing::write_file;

struct SplitCase {
    std::string text;
    Lines lines;
};

// An ending closes a line rather than separating two, so "a\r\n" is one line and not two,
// "\r\n\r\n" is two empty ones, and an empty text has none.
TEST(SplitLines, EndsLinesAtCrLfAndCrLf) {
    const std::vector<SplitCase> cases{
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},    // LF then CR are two endings
        {"a\r\r\nb", {"a", "", "b"}},  // a lone CR, then CR LF
        {"x|1\r\ny|2\r\n", {"x|1", "y|2"}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << "text: " << c.text;
}

class FilesTest : public ::testing::Test {
protected:
    // dir must stay declared before files, which is constructed from it.
    fs::path dir = ombrast::testing::make_temp_dir("files");
    Files files{dir};
    void TearDown() override { fs::remove_all(dir); }
};

// On POSIX a backslash is an ordinary character in a file name, so without the conversion the
// first name would mean a single file in dir, not one inside Screens.
TEST_F(FilesTest, ResolveTurnsBackslashesIntoSlashes) {
    EXPECT_EQ(files.resolve("Screens\\Screen_0.png"), dir / "Screens" / "Screen_0.png");
    EXPECT_EQ(files.resolve("lvl/00.png"), dir / "lvl" / "00.png");
}

TEST_F(FilesTest, FileSizeTellsMissingDirectoryAndBytes) {
    fs::create_directory(dir / "Screens");
    write_file(dir / "empty.txt", "");
    write_file(dir / "five.txt", "12345");
    // The two negative values keep a missing name and a directory apart from an empty file, whose
    // size is 0.
    EXPECT_EQ(files.file_size("missing.txt"), -1);
    EXPECT_EQ(files.file_size("Screens"), -2);
    EXPECT_EQ(files.file_size("empty.txt"), 0);
    EXPECT_EQ(files.file_size("five.txt"), 5);
}

TEST_F(FilesTest, SetCurrentDirMovesOnlyIntoADirectory) {
    fs::create_directory(dir / "Data");
    write_file(dir / "Data" / "Key.txt", "1=x");
    write_file(dir / "plain", "");
    EXPECT_FALSE(files.set_current_dir("Nowhere"));
    EXPECT_FALSE(files.set_current_dir("plain"));
    // Both refused moves must leave the root untouched; after the accepted one, Key.txt is found
    // inside Data, with the 3 bytes of "1=x".
    EXPECT_EQ(files.root(), dir);
    EXPECT_TRUE(files.set_current_dir("Data"));
    EXPECT_EQ(files.file_size("Key.txt"), 3);
}

TEST_F(FilesTest, MissingFileAndDirectoryReadAsNothing) {
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(files.read_bytes("missing.txt").has_value());
    EXPECT_FALSE(files.read_bytes("sub").has_value());
    // Unlike read_bytes, read_lines has no separate value for failure: a missing file and an empty
    // one look the same to its caller.
    EXPECT_TRUE(files.read_lines("missing.txt").empty());
    EXPECT_TRUE(files.read_lines("sub").empty());
}

TEST_F(FilesTest, ReplaceLinesWritesCrLfLinesAndLeavesNoTemporaryFile) {
    write_file(dir / "Highscore.txt", "old|1\r\nolder|0\r\nthird|0\r\n");
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {"ABC|1250", "x|-3"}));
    // The last line gets its CR LF as well, and nothing of the longer old table remains behind the
    // two new lines.
    EXPECT_EQ(read_file(dir / "Highscore.txt"), "ABC|1250\r\nx|-3\r\n");
    EXPECT_EQ(files.read_lines("Highscore.txt"), (Lines{"ABC|1250", "x|-3"}));
    // An empty list empties the file but does not delete it, hence size 0 and not -1.
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {}));
    EXPECT_EQ(files.file_size("Highscore.txt"), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A full disk: the write of the new table fails part way.
TEST_F(FilesTest, FailedReplaceLeavesTheOldFileAsItWasAndNoTemporaryFile) {
    const std::string old = "keep|100\r\nme|50\r\n";
    write_file(dir / "Highscore.txt", old);
    std::string error;
    {
        // The new table needs 22 bytes with its CR LF, well past the limit of 8. The limit object
        // lives only in this block, so the checks below run without it.
        const ombrast::testing::FileSizeLimit full_disk(8);
        EXPECT_FALSE(files.replace_lines("Highscore.txt", {"a longer new table|1"}, &error));
    }
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(read_file(dir / "Highscore.txt"), old);
    EXPECT_EQ(ombrast::testing::entries_in(dir), 1u);
}

// Whatever squats on a name a save might pick: the temporary name is unique,
// so the save goes through and leaves the squatters alone.
TEST_F(FilesTest, PlantedTemporaryFilesCannotBlockSaving) {
    write_file(dir / "Highscore.txt", "old|1\r\n");
    write_file(dir / "victim", "untouched");
    // A directory and two links sit on easily guessed temporary names. A save that opened one of
    // them would fail on the directory or write through a link into victim.
    fs::create_directory(dir / "Highscore.txt.tmp");
    fs::create_symlink(dir / "victim", dir / ".Highscore.txt.tmp");
    fs::create_symlink(dir / "victim", dir / "Highscore.tmp");
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {"new|2"}));
    EXPECT_EQ(read_file(dir / "Highscore.txt"), "new|2\r\n");
    EXPECT_EQ(read_file(dir / "victim"), "untouched");
    EXPECT_TRUE(fs::is_directory(dir / "Highscore.txt.tmp"));
    // Highscore.txt, victim and the three planted entries make five; a sixth would be a temporary
    // file left behind.
    EXPECT_EQ(ombrast::testing::entries_in(dir), 5u);
}

fs::perms permissions_of(const fs::path& path) { return fs::status(path).permissions(); }

TEST_F(FilesTest, ReplaceKeepsThePermissionBits) {
    write_file(dir / "Highscore.txt", "old|1\r\n");
    // Owner-only access is narrower than the 0644 a new file gets under a umask of 022, so a
    // replacement that took default bits would show.
    fs::permissions(dir / "Highscore.txt", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {"new|2"}));
    EXPECT_EQ(permissions_of(dir / "Highscore.txt"), fs::perms::owner_read | fs::perms::owner_write);

    // A new file gets what creating it plainly would: 0666 less the umask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(files.replace_lines("New.txt", {"a|1"}));
    ::umask(mask);
    // Clearing the bits of 022 from 0666 leaves 0644. Setting the mask in the test keeps this
    // figure independent of the environment.
    EXPECT_EQ(permissions_of(dir / "New.txt"), static_cast<fs::perms>(0644));
}

struct LinkCase {
    const char* name;
    std::string link_to;     // the link Highscore.txt, as written
    bool target_replaced;    // true: the link stays and its target gets the bytes
};

// A save follows a link only to a regular file beside it; any other link is
// itself replaced by the file, and nothing is written where it pointed.
TEST_F(FilesTest, ReplaceFollowsALinkOnlyToAFileBesideIt) {
    fs::create_directory(dir / "shared");
    const std::vector<LinkCase> cases{
        {"relative link to a file beside it", "scores.txt", true},
        {"absolute link to a file beside it", (dir / "scores.txt").string(), true},
        {"link to a link to a file beside it", "latest", true},
        {"link into another directory", "shared/scores.txt", false},
        {"link out of the directory", "../notes-of-the-player.txt", false},
        {"link to a device", "/dev/null", false},
        {"dangling link", "made.txt", false},
        {"link to a directory", "shared", false},
        {"link to itself", "Highscore.txt", false},
    };
    for (const LinkCase& c : cases) {
        // Each case starts from the same files, because the previous save may have changed
        // scores.txt or turned the link Highscore.txt into a plain file.
        write_file(dir / "scores.txt", "old|1\r\n");
        fs::permissions(dir / "scores.txt", static_cast<fs::perms>(0640));
        // Links are removed before they are made again, since create_symlink fails on a name that
        // exists. fs::remove takes away the link itself, never its target.
        fs::remove(dir / "latest");
        fs::create_symlink("scores.txt", dir / "latest");
        write_file(dir / "shared" / "scores.txt", "old|1\r\n");
        fs::remove(dir / "Highscore.txt");
        fs::create_symlink(c.link_to, dir / "Highscore.txt");

        ombrast::testing::StderrCatcher said;
        ASSERT_TRUE(files.replace_lines("Highscore.txt", {"new|2"})) << c.name;
        const std::string notice = said.finish();
        if (c.target_replaced) {
            EXPECT_TRUE(fs::is_symlink(dir / "Highscore.txt")) << c.name;
            EXPECT_EQ(read_file(dir / "scores.txt"), "new|2\r\n") << c.name;
            EXPECT_EQ(permissions_of(dir / "scores.txt"), static_cast<fs::perms>(0640)) << c.name;
            // Following a link to a file beside it is normal use and prints nothing.
            EXPECT_EQ(notice, "") << c.name;
        } else {
            EXPECT_FALSE(fs::is_symlink(dir / "Highscore.txt")) << c.name;
            EXPECT_EQ(read_file(dir / "Highscore.txt"), "new|2\r\n") << c.name;
            EXPECT_EQ(read_file(dir / "scores.txt"), "old|1\r\n") << c.name;
            EXPECT_EQ(read_file(dir / "shared" / "scores.txt"), "old|1\r\n") << c.name;
            // A save that renamed its new file onto the link's target could, with enough rights,
            // turn the device into a regular file.
            EXPECT_TRUE(fs::is_character_file("/dev/null")) << c.name;
        }
        // The dangling link must not bring its target into being, and neither must the link that
        // leads out of the directory.
        EXPECT_FALSE(fs::exists(dir / "made.txt")) << c.name;
        EXPECT_FALSE(fs::exists(dir.parent_path() / "notes-of-the-player.txt")) << c.name;
        // The four are scores.txt, shared, latest and Highscore.txt.
        EXPECT_EQ(ombrast::testing::entries_in(dir), 4u) << c.name << ": no temporary file is left";
    }
}

// The link that is replaced is named once a run, not at every save.
TEST_F(FilesTest, AReplacedLinkIsNamedOnce) {
    ombrast::testing::StderrCatcher said;
    for (int i = 0; i < 3; ++i) {
        // A save turns the link into a plain file, so the link has to be planted anew each time;
        // otherwise the second and third saves would have nothing to report.
        fs::remove(dir / "Highscore.txt");
        fs::create_symlink("/dev/null", dir / "Highscore.txt");
        ASSERT_TRUE(files.replace_lines("Highscore.txt", {"x|1"}));
    }
    const std::string notice = said.finish();
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
    EXPECT_NE(notice.find("link"), std::string::npos) << notice;
}

// Saving does not create missing parent directories.
TEST_F(FilesTest, ReplaceInAMissingDirectoryFails) {
    EXPECT_FALSE(files.replace_lines("Nowhere/Highscore.txt", {"a|1"}));
    EXPECT_FALSE(fs::exists(dir / "Nowhere"));
}

// Two full tables of ten long rows each: a torn write would show as neither.
std::string table_text(char mark) {
    std::string text;
    // The first row is 200 + 1 + 4 + 2 = 207 bytes, the other nine 206 as their numbers have three
    // digits: 2061 bytes in all. Both marks give the same length, so readers must compare content,
    // not size.
    for (int i = 0; i < 10; ++i) text += std::string(200, mark) + "|" + std::to_string(1000 - i) + "\r\n";
    return text;
}

// Derived from the same text, so saving these lines yields exactly the bytes of table_text, which
// the readers compare against.
Lines table_lines(char mark) { return split_lines(table_text(mark)); }

// Saves one table over and over until the deadline, in a child process.
pid_t start_saver(const Files& files, char mark, std::chrono::steady_clock::time_point until) {
    const pid_t pid = fork();
    if (pid == 0) {
        const Lines lines = table_lines(mark);
        while (std::chrono::steady_clock::now() < until) {
            // A failed save ends the child with status 1, which the parent reads through
            // exit_status.
            if (!files.replace_lines("Highscore.txt", lines)) _exit(1);
        }
        // _exit skips the exit handlers and the flushing of stdio buffers inherited from the
        // parent, and the child never returns into the test body.
        _exit(0);
    }
    // Only the parent gets here. A failed fork returns -1, which is why the callers check that the
    // pid is above 0.
    return pid;
}

// A normal exit gives its own code, death by a signal gives 128 plus the signal number, so SIGKILL
// (9) becomes 137; -1 means the wait failed. Waiting also reaps the child, so a pid can be asked
// about once.
int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(FilesTest, TwoGamesSavingWhileAThirdReadsNeverShowAPartialTable) {
    // A whole table must be in place before the savers start, or an early read could find no file
    // and count as torn.
    write_file(dir / "Highscore.txt", table_text('a'));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    const pid_t first = start_saver(files, 'a', until);
    const pid_t second = start_saver(files, 'b', until);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const std::string a = table_text('a'), b = table_text('b');
    long reads = 0, torn = 0;
    while (std::chrono::steady_clock::now() < until) {
        const std::string seen = read_file(dir / "Highscore.txt");
        ++reads;
        // Anything but one complete table counts, including an empty file or a mixture of both
        // marks.
        if (seen != a && seen != b) ++torn;
    }
    // Waiting for both savers comes before the entry count, since a running save may still have
    // its temporary file.
    EXPECT_EQ(exit_status(first), 0);
    EXPECT_EQ(exit_status(second), 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Without a minimum number of reads the test could pass having hardly looked.
    EXPECT_GT(reads, 100);
    EXPECT_EQ(ombrast::testing::entries_in(dir), 1u) << "no temporary file is left";
}

// Games killed at any moment of their saves (two at once, as when both share
// one Data/) leave the old table or a new one, whole.
TEST_F(FilesTest, KilledSavesNeverLeaveAnEmptyOrPartialTable) {
    write_file(dir / "Highscore.txt", table_text('a'));
    const std::string a = table_text('a'), b = table_text('b');
    for (int round = 0; round < 40; ++round) {
        // The longest sleep below is 300 + 97 * 39 = 4083 microseconds, so with five seconds to go
        // both savers are still at work when the signal comes. The deadline also ends them should
        // the test stop early.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const pid_t savers[] = {start_saver(files, 'a', until), start_saver(files, 'b', until)};
        // Kill times spread over a few milliseconds, so they land at every step of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 97 * round));
        for (pid_t saver : savers) {
            ASSERT_GT(saver, 0);
            kill(saver, SIGKILL);
        }
        // Both children must be gone before the file is read, so that no late save changes it.
        // Status 137 also proves that they were killed and had not given up on a failed save.
        for (pid_t saver : savers) EXPECT_EQ(exit_status(saver), 128 + SIGKILL);
        const std::string seen = read_file(dir / "Highscore.txt");
        ASSERT_TRUE(seen == a || seen == b) << "round " << round << ": " << seen.size() << " bytes";
    }
    // What the killed saves left behind does not block the next one.
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {"after|1"}));
    // Entries are not counted here: a killed process cannot clean up after itself, so temporary
    // files may remain until TearDown.
    EXPECT_EQ(read_file(dir / "Highscore.txt"), "after|1\r\n");
}

struct ReadCase {
    std::string name;
    std::string kind;  // the file's name in the test directory
    bool readable;
    std::string why;  // part of the reason when refused
};

TEST_F(FilesTest, ReadRegularFileTakesOnlyRegularFilesWithinTheLimit) {
    constexpr std::size_t limit = 16;
    write_file(dir / "small", "seed 1\n");
    // 16 bytes is still accepted and 17 refused: the limit is inclusive.
    write_file(dir / "limit", std::string(limit, 'x'));
    write_file(dir / "over", std::string(limit + 1, 'x'));
    write_file(dir / "empty", "");
    fs::create_directory(dir / "dir");
    // An ordinary blocking open of a FIFO for reading waits for a writer, and none ever comes
    // here, so a careless reader would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::vector<ReadCase> cases{
        {"small file", "small", true, ""},
        {"file at the limit", "limit", true, ""},
        {"empty file", "empty", true, ""},
        {"one byte too many", "over", false, "larger than 16 bytes"},
        {"directory", "dir", false, "directory"},
        {"FIFO with no writer", "fifo", false, "not a regular file"},
        {"missing file", "missing", false, "No such file"},
    };
    for (const ReadCase& c : cases) {
        // A new string for each case keeps an earlier refusal from passing for this one's.
        std::string error;
        const auto text = read_regular_file(dir / c.kind, limit, error);
        EXPECT_EQ(text.has_value(), c.readable) << c.name;
        if (c.readable) {
            EXPECT_EQ(text, read_file(dir / c.kind)) << c.name;
        } else {
            EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
        }
    }
    std::string error;
    // Reading this device never reaches an end, so it has to be refused by its type and not by its
    // size.
    EXPECT_FALSE(read_regular_file("/dev/zero", limit, error).has_value()) << "a device is not read";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_EQ(read_regular_file(dir / "small", 64u << 20, error), "seed 1\n");
    // The 17 bytes refused above are read once the limit is raised to 64 MiB; comparing false with
    // nullopt means that there is a value.
    EXPECT_FALSE(read_regular_file(dir / "over", 64u << 20, error) == std::nullopt);
    // One byte over 1 MiB, with a limit of 1 MiB, checks that the reason names a large limit in
    // MiB where the small one was given in bytes.
    write_file(dir / "over", std::string((1u << 20) + 1, 'x'));
    EXPECT_FALSE(read_regular_file(dir / "over", 1u << 20, error).has_value());
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
}

struct LookupCase {
    const char* key;
    const char* expected;
};

// One text carries all the rules, so its order matters: the second 30 must follow the first, and
// the group comes last because it hides what comes after it. CR LF, LF and a lone CR all appear as
// endings.
TEST(KeyValueFile, FollowsThePreferenceFileRules) {
    const auto file = KeyValueFile::parse(
        "; comment=1\r\n"
        "   30 = a  \r\n"
        "\t31\t=\tb\t\n"
        "30=second\r"
        "Name=upper\r\n"
        "no equals sign\r\n"
        "32=\r\n"
        "33=x=y\r\n"
        "01=leading zero\r\n"
        "34 ; =z\r\n"
        "[Group]\r\n"
        "35=after group\r\n");
    const std::vector<LookupCase> cases{
        {"30", "a"},              // blanks around key and value go, first match wins
        {"31", "b"},              // tabs count as blanks
        {"name", "upper"},        // keys ignore letter case
        {"NAME", "upper"},
        {"32", ""},               // an empty value is present
        {"33", "x=y"},            // the key ends at the first '='
        {"1", "fallback"},        // "1" is not "01"
        {"01", "leading zero"},
        {"34 ;", "z"},            // ';' inside a line is no comment
        {"; comment", "fallback"},
        {"35", "fallback"},       // lines after a group do not count
        {"no equals sign", "fallback"},
    };
    // The fallback marks an absent key. Key 32 returns an empty string instead, which keeps a
    // present but empty value distinct from a missing one.
    for (const LookupCase& c : cases) EXPECT_EQ(file.read_string(c.key, "fallback"), c.expected) << "key: " << c.key;
}

TEST(KeyValueFile, ByteOrderMarkMeansUtf8ConvertedToWindows1252) {
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow, and "\xBF26" would be read as one number. C3 BC is U+00FC, FC in Windows-1252; E2 82
    // AC is the euro sign, 80 there.
    const auto utf8 = KeyValueFile::parse("\xEF\xBB\xBF" "26=\xC3\xBC\r\n\xC3\x84=upper\r\n40=\xE2\x82\xAC\r\n");
    EXPECT_EQ(utf8.read_string("26", ""), "\xFC");
    // The key is written as C3 84, which converts to C4; asking for E4, its lower case, must find
    // it.
    EXPECT_EQ(utf8.read_string("\xE4", ""), "upper");  // converted keys fold case like any other
    EXPECT_EQ(utf8.read_string("40", ""), "\x80");
    // Without the mark the bytes stay as they are.
    const auto raw = KeyValueFile::parse("26=\xC3\xBC\r\n");
    EXPECT_EQ(raw.read_string("26", ""), "\xC3\xBC");
}

TEST(KeyValueFile, MissingFileReadsAsEmpty) {
    // This test does not use the fixture, so it has to remove its scratch directory itself,
    // through root().
    const Files files(ombrast::testing::make_temp_dir("kv"));
    // Loading a missing file is no error: the result simply holds no keys, and a lookup gives the
    // caller's fallback.
    const auto file = KeyValueFile::load(files, "Key.txt");
    EXPECT_EQ(file.read_string("30", "no"), "no");
    fs::remove_all(files.root());
}

}  // namespace
}  // namespace ombrast::platform

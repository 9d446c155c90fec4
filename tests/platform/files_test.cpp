/*
 * Tests file access below a root directory and the parser of key=value files. The file tests run
 * in a temporary directory of their own and check results against what is really on disk,
 * including how replacing a file behaves when it fails. The parser tests mostly work on text in
 * memory, and their expected values define the format: blanks, comments, groups, letter case and
 * character set.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>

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

TEST(SplitLines, EndsLinesAtCrLfAndCrLf) {
    // An ending closes a line and does not open a new one, so "a\r\n" is one line and empty text
    // is none, while two endings in a row give two empty lines.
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
    fs::path dir = ombrast::testing::make_temp_dir("files");
    // Built from dir, so it has to be declared after it; members are initialised in the order of
    // declaration.
    Files files{dir};
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(FilesTest, ResolveTurnsBackslashesIntoSlashes) {
    EXPECT_EQ(files.resolve("Screens\\Screen_0.png"), dir / "Screens" / "Screen_0.png");
    EXPECT_EQ(files.resolve("lvl/00.png"), dir / "lvl" / "00.png");
}

TEST_F(FilesTest, FileSizeTellsMissingDirectoryAndBytes) {
    fs::create_directory(dir / "Screens");
    write_file(dir / "empty.txt", "");
    write_file(dir / "five.txt", "12345");
    // Negative results are codes and not sizes: -1 for nothing there, -2 for a directory. An empty
    // file gives 0, so callers must not take 0 for missing.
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
    // Both refused moves must leave the root where it was; later names would otherwise resolve in
    // the wrong place.
    EXPECT_EQ(files.root(), dir);
    EXPECT_TRUE(files.set_current_dir("Data"));
    // The name is found only below the new root, and its 3 bytes are "1=x".
    EXPECT_EQ(files.file_size("Key.txt"), 3);
}

TEST_F(FilesTest, MissingFileAndDirectoryReadAsNothing) {
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(files.read_bytes("missing.txt").has_value());
    EXPECT_FALSE(files.read_bytes("sub").has_value());
    EXPECT_TRUE(files.read_lines("missing.txt").empty());
    EXPECT_TRUE(files.read_lines("sub").empty());
}

TEST_F(FilesTest, ReplaceLinesWritesCrLfLinesAndLeavesNoTemporaryFile) {
    // The old text has 25 bytes and the new one 16, so an overwrite that forgot to cut the file
    // would leave a visible tail.
    write_file(dir / "Highscore.txt", "old|1\r\nolder|0\r\nthird|0\r\n");
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {"ABC|1250", "x|-3"}));
    EXPECT_EQ(read_file(dir / "Highscore.txt"), "ABC|1250\r\nx|-3\r\n");
    EXPECT_EQ(files.read_lines("Highscore.txt"), (Lines{"ABC|1250", "x|-3"}));
    // No lines means an empty file, not a removed one.
    ASSERT_TRUE(files.replace_lines("Highscore.txt", {}));
    EXPECT_EQ(files.file_size("Highscore.txt"), 0);
    // Counts the directory's entries: only Highscore.txt may be left after two replacements.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A directory squatting on the temporary name makes the write fail for every
// user, root included, so the failure path really runs.
TEST_F(FilesTest, FailedReplaceLeavesTheOldFileAsItWas) {
    const std::string old = "keep|100\r\nme|50\r\n";
    write_file(dir / "Highscore.txt", old);
    // Relies on replace_lines using the target's name plus ".tmp". With another temporary name the
    // write would succeed and this test would fail.
    fs::create_directory(dir / "Highscore.txt.tmp");
    EXPECT_FALSE(files.replace_lines("Highscore.txt", {"new|1"}));
    EXPECT_EQ(read_file(dir / "Highscore.txt"), old);
}

TEST_F(FilesTest, ReplaceInAMissingDirectoryFails) {
    EXPECT_FALSE(files.replace_lines("Nowhere/Highscore.txt", {"a|1"}));
    EXPECT_FALSE(fs::exists(dir / "Nowhere"));
}

struct LookupCase {
    const char* key;
    const char* expected;
};

TEST(KeyValueFile, FollowsThePreferenceFileRules) {
    // The literals join into one text with mixed line endings: a lone LF after the tab line and a
    // lone CR after "30=second".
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
    // "fallback" as the result means that the key was not found, which keeps it apart from key 32,
    // whose value is present but empty.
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
    for (const LookupCase& c : cases) EXPECT_EQ(file.read_string(c.key, "fallback"), c.expected) << "key: " << c.key;
}

TEST(KeyValueFile, ByteOrderMarkMeansUtf8ConvertedToWindows1252) {
    // C3 BC becomes FC and E2 82 AC becomes 80. The key C3 84 becomes C4, which the lookup of E4
    // finds by ignoring case. The literal is split after the mark so that \xBF does not swallow
    // the digits of 26.
    const auto utf8 = KeyValueFile::parse("\xEF\xBB\xBF" "26=\xC3\xBC\r\n\xC3\x84=upper\r\n40=\xE2\x82\xAC\r\n");
    EXPECT_EQ(utf8.read_string("26", ""), "\xFC");
    EXPECT_EQ(utf8.read_string("\xE4", ""), "upper");  // converted keys fold case like any other
    EXPECT_EQ(utf8.read_string("40", ""), "\x80");
    // Without the mark the bytes stay as they are.
    const auto raw = KeyValueFile::parse("26=\xC3\xBC\r\n");
    EXPECT_EQ(raw.read_string("26", ""), "\xC3\xBC");
}

TEST(KeyValueFile, MissingFileReadsAsEmpty) {
    const Files files(ombrast::testing::make_temp_dir("kv"));
    const auto file = KeyValueFile::load(files, "Key.txt");
    EXPECT_EQ(file.read_string("30", "no"), "no");
    // The directory has no other name here than the root of files, so it is removed through that.
    fs::remove_all(files.root());
}

}  // namespace
}  // namespace ombrast::platform

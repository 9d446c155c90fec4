// --verify on the demo the build keeps (a real kept run) and on copies of it
// changed the ways a file goes wrong.

#include "app/verify.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

// The untouched recording that the cases start from. It is returned as a string, so edits never
// reach the file in the data folder.
std::string demo_text() { return testing::read_file(testing::generated_data_dir() / "Demo.rec"); }

// The text with the first line starting with from replaced by to.
std::string replace_line(std::string text, const std::string& from, const std::string& to) {
    // The leading newline ties the match to the start of a line, so the very first line of the
    // text cannot match. The replacement begins one past it and stops before the next newline, so
    // both line breaks stay. Without a match the text comes back unchanged.
    const std::size_t at = text.find("\n" + from);
    if (at == std::string::npos) return text;
    const std::size_t end = text.find('\n', at + 1);
    return text.replace(at + 1, end - at - 1, to);
}

// A frame line of the input after frame 600 with its pointer moved.
std::string edit_late_input(std::string text) {
    std::size_t at = text.find("\nseed ");
    // Starts behind the seed line and moves one line per round. Blank lines, comments and frames
    // below 700 are passed over, and the first line numbered 700 or more is edited.
    while ((at = text.find('\n', at + 1)) != std::string::npos) {
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        if (line.empty() || line[0] == '#' || std::stoll(line) < 700) continue;
        const std::size_t blank = line.find(' ');
        // Keeps the frame number and replaces the rest of the line, so the file stays well formed
        // and only the replayed run differs.
        return text.replace(at + 1, line.size(), line.substr(0, blank) + " 100 100 L");
    }
    return text;
}

// One damaged copy: change turns the good text into the bad one, and says is a part of the
// verdict's line, not the whole of it.
struct Case {
    const char* what;
    std::function<std::string(std::string)> change;
    int exit_code;
    const char* says;
};

// GoogleTest finds this by argument-dependent lookup and then names a failing case by its
// description instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Verify : public ::testing::TestWithParam<Case> {
protected:
    Verify() : dir_(testing::make_temp_dir("verify")) {}
    ~Verify() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(Verify, GivesItsExitCodeAndSaysWhy) {
    const Case& c = GetParam();
    const fs::path file = dir_ / "run.rec";
    testing::write_file(file, c.change(demo_text()));
    const Verdict verdict = verify_replay(file.string(), testing::generated_data_dir());
    EXPECT_EQ(verdict.exit_code, c.exit_code) << verdict.line;
    EXPECT_NE(verdict.line.find(c.says), std::string::npos) << verdict.line;
}

// Code 0 means the run bears out its header, 1 that it disagrees or belongs to another simulation
// version, 2 that the text is no complete replay. The edit at frame 700 or later is reported as
// 600-1132: a range that begins before the edit and ends with the last of the 1133 frames, counted
// from 0. Cases are named by index, since test names may not contain the blanks of their
// descriptions.
INSTANTIATE_TEST_SUITE_P(
    Files, Verify,
    ::testing::Values(
        Case{"as kept", [](std::string t) { return t; }, 0, "verified: tile 30, 1133 frames, score 100, won"},
        Case{"an input line edited", edit_late_input, 1, "frames 600-1132 differ"},
        Case{"a higher score claimed", [](std::string t) { return replace_line(t, "# score", "# score 101"); }, 1,
             "it scores 100, the header says 101"},
        Case{"lost claimed", [](std::string t) { return replace_line(t, "# result", "# result lost"); }, 1,
             "it is won"},
        Case{"cut short", [](std::string t) { return t.substr(0, t.size() / 2); }, 2, "cut short"},
        Case{"cut in the header", [](std::string t) { return t.substr(0, 60); }, 2, "not a replay"},
        Case{"another simulation version",
             [](std::string t) { return replace_line(t, "# simulation", "# simulation 999"); }, 1,
             "another simulation version (999"},
        Case{"no replay at all", [](std::string) { return std::string("Hello\n"); }, 2, "not a replay"},
        Case{"an input script without header", [](std::string t) { return t.substr(t.find("\nseed ") + 1); }, 2,
             "not a replay"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

TEST(VerifyCorpus, ARecordingOfTheCorpusIsHeldAgainstItsDigest) {
    const Verdict verdict =
        verify_replay((fs::path(OMBRAST_REPLAY_DIR) / "help_and_highscores.rec").string(), testing::generated_data_dir());
    EXPECT_EQ(verdict.exit_code, 0) << verdict.line;
    // The verdict names the digest file, which shows that the comparison was made with it and not
    // just with the recording's own header.
    EXPECT_NE(verdict.line.find("help_and_highscores.digest"), std::string::npos) << verdict.line;
}

// The program's own exit codes, as a player's shell sees them.
TEST(VerifyCommand, ExitsWithTheVerdictsCode) {
    const fs::path dir = testing::make_temp_dir("verify-cli");
    testing::write_file(dir / "kept.rec", demo_text());
    testing::write_file(dir / "edited.rec", edit_late_input(demo_text()));
    testing::write_file(dir / "other.rec", "Hello\n");
    const auto run = [&](const char* name) {
        // The dummy drivers let the program run without screen or sound card, and its output is
        // dropped because only the exit code matters here.
        const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + OMBRAST_EXECUTABLE +
                                    " --verify " + (dir / name).string() + " --data " +
                                    testing::generated_data_dir().string() + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A
        // program ended by a signal gives -1, which matches none of the expected codes.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("kept.rec"), 0);
    EXPECT_EQ(run("edited.rec"), 1);
    EXPECT_EQ(run("other.rec"), 2);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ombrast

/*
 * Pins down the text form of recorded input: how lines of frame number, pointer, buttons and keys
 * are read, refused, played back and written. Text goes through parse_input_script or
 * load_input_script, which yield either a script or a one-line error, and a ScriptPlayer then
 * answers what the devices look like in a given frame. The other direction runs from frames
 * through a ScriptRecorder into a file. One test joins both directions, so a change to the writer
 * or the reader alone shows up there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

using platform::InputFrame;

// Keys may be listed in any order, since each one only sets its own bit; frames built from {1, 42,
// 88} and {88, 1, 42} compare equal.
InputFrame frame_of(int x, int y, std::uint8_t buttons, std::vector<int> keys) {
    InputFrame f;
    f.mouse_x = x;
    f.mouse_y = y;
    f.buttons = buttons;
    for (int k : keys) f.keys.set(static_cast<std::size_t>(k));
    return f;
}

InputScript parse_ok(const std::string& text) {
    ScriptLoad load = parse_input_script(text, "s.txt");
    EXPECT_TRUE(load.script.has_value()) << load.error;
    // ASSERT_ macros need a void function, so a refused text is only noted above and an empty
    // script is returned; callers that index into steps must assert its size first.
    return load.script.value_or(InputScript{});
}

TEST(InputScript, ReadsSeedStepsCommentsAndEveryLineEnding) {
    // Mixes \r\n, \n, a lone \r and a last line with no ending at all. Blank, whitespace-only and
    // comment lines yield no step, which leaves the four steps for frames 0, 3, 5 and 9.
    const InputScript script = parse_ok(
        "# a scripted run\r\n"
        "\n"
        "  seed 42\r"
        "0 180 60\n"
        "   \t\n"
        "3\t180  60 L\r\n"
        "  # indented comment\n"
        "5 10 20 RLM 1 88 42\n"
        "9 10 20 - 57");
    EXPECT_EQ(script.seed, 42u);
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].frame, 0);
    EXPECT_EQ(script.steps[0].input, frame_of(180, 60, 0, {}));
    EXPECT_EQ(script.steps[1].frame, 3);
    EXPECT_EQ(script.steps[1].input, frame_of(180, 60, platform::button_left, {}));
    // Neither the button letters nor the key codes need to be in order: RLM and 1 88 42 give the
    // same input as LRM and 1 42 88.
    EXPECT_EQ(script.steps[2].input,
              frame_of(10, 20, platform::button_left | platform::button_right | platform::button_middle, {1, 42, 88}));
    EXPECT_EQ(script.steps[3].frame, 9);
    EXPECT_EQ(script.steps[3].input, frame_of(10, 20, 0, {57}));
}

TEST(InputScript, PointerIsClampedToTheScreen) {
    // Coordinates off the screen are pulled to its edge, not refused, even -99999999999, which
    // does not fit in 32 bits. 1023 and 767 are the largest values left unchanged.
    const InputScript script = parse_ok("0 -5 -99999999999\n1 5000 800\n2 1023 767\n");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].input, frame_of(0, 0, 0, {}));
    EXPECT_EQ(script.steps[1].input, frame_of(1023, 767, 0, {}));
    EXPECT_EQ(script.steps[2].input, frame_of(1023, 767, 0, {}));
}

TEST(InputScript, EachFrameSeesTheLineInForceAndNothingBeforeTheFirst) {
    const InputScript script = parse_ok("seed 1\n3 100 200 L 30\n4 100 200 -\n10 7 8 R\n");
    EXPECT_FALSE(script.steps.empty());
    ScriptPlayer player(script);
    const InputFrame nothing = frame_of(0, 0, 0, {});
    // Frames 0 to 2 come before the first line and see no input. The line for 4 stays in force
    // through frame 9, and the last one, for 10, goes on after the script's end.
    const std::vector<InputFrame> expected = {
        nothing,
        nothing,
        nothing,
        frame_of(100, 200, platform::button_left, {30}),
        frame_of(100, 200, 0, {}),
        frame_of(100, 200, 0, {}),
        frame_of(100, 200, 0, {}),
        frame_of(100, 200, 0, {}),
        frame_of(100, 200, 0, {}),
        frame_of(100, 200, 0, {}),
        frame_of(7, 8, platform::button_right, {}),
        frame_of(7, 8, platform::button_right, {}),
    };
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(player.input_at(static_cast<std::int64_t>(n)), expected[n]) << "frame " << n;
    }
}

TEST(InputScript, FramesMaySkipAhead) {
    const InputScript script = parse_ok("2 1 1\n5 2 2\n9 3 3\n");
    ScriptPlayer player(script);
    // Frame 7 lies between the steps for 5 and 9, so the player must pass over the step for 2 and
    // stop at the one for 5.
    EXPECT_EQ(player.input_at(7).mouse_x, 2);  // frames 0..6 never asked for
    EXPECT_EQ(player.input_at(100).mouse_x, 3);
}

struct BadLine {
    std::string text;
    int line;
    std::string what;  // part of the message
};
// Shown in the test's name: the script text and the line it fails on.
void PrintTo(const BadLine& bad, std::ostream* os) {
    *os << "line " << bad.line << " of " << ::testing::PrintToString(bad.text);
}

class InputScriptRefused : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptRefused, NamingFileLineAndFault) {
    const BadLine& bad = GetParam();
    const ScriptLoad load = parse_input_script(bad.text, "dir/run.txt");
    ASSERT_FALSE(load.script.has_value());
    const std::string prefix = "dir/run.txt:" + std::to_string(bad.line) + ": ";
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // message begins with the prefix.
    EXPECT_EQ(load.error.rfind(prefix, 0), 0u) << load.error;
    EXPECT_NE(load.error.find(bad.what), std::string::npos) << load.error;
    EXPECT_EQ(load.error.find('\n'), std::string::npos) << "one line: " << load.error;
}

// The rows mark the limits of the format. Frame numbers must strictly rise, so 5 after 5 fails
// just as 3 after 5 does. Key codes 0 and 256 lie just outside the range, and 18446744073709551616
// is 2^64, one more than a 64-bit seed can hold. Seed and layout may each appear once, ahead of
// the first frame.
INSTANTIATE_TEST_SUITE_P(Cases, InputScriptRefused,
                         ::testing::Values(BadLine{"0 1\n", 1, "FRAME X Y"}, BadLine{"# c\n\nx 1 2\n", 3, "'x'"},
                                           BadLine{"-1 0 0\n", 1, "'-1'"}, BadLine{"+1 0 0\n", 1, "'+1'"},
                                           BadLine{"99999999999999999999 0 0\n", 1, "99999999999999999999"},
                                           BadLine{"0 1.5 2\n", 1, "'1.5'"}, BadLine{"0 1 y\n", 1, "'y'"},
                                           BadLine{"0 1 2 Q\n", 1, "'Q'"}, BadLine{"0 1 2 l\n", 1, "'l'"},
                                           BadLine{"0 1 2 LL\n", 1, "'LL'"}, BadLine{"0 1 2 L-\n", 1, "'L-'"},
                                           BadLine{"0 1 2 - 0\n", 1, "'0'"}, BadLine{"0 1 2 - 256\n", 1, "'256'"},
                                           BadLine{"0 1 2 - 30 abc\n", 1, "'abc'"}, BadLine{"0 1 2 - -4\n", 1, "'-4'"},
                                           BadLine{"0 1 2 - # no trailing comments\n", 1, "'#'"},
                                           BadLine{"5 0 0\r\n5 1 1\r\n", 2, "frame 5"},
                                           BadLine{"5 0 0\n\n3 1 1\n", 3, "frame 3"}, BadLine{"seed\n", 1, "seed N"},
                                           BadLine{"seed 1 2\n", 1, "seed N"}, BadLine{"seed -1\n", 1, "'-1'"},
                                           BadLine{"seed 18446744073709551616\n", 1, "18446744073709551616"},
                                           BadLine{"seed 1\nseed 1\n", 2, "twice"},
                                           BadLine{"0 0 0\nseed 1\n", 2, "before the first frame"},
                                           BadLine{"layout dvorak\n", 1, "'dvorak'"},
                                           BadLine{"layout\n", 1, "layout qwertz"},
                                           BadLine{"layout qwerty\nlayout qwerty\n", 2, "twice"},
                                           BadLine{"0 0 0\nlayout qwerty\n", 2, "before the first frame"}));

TEST(InputScript, AScriptWithoutALayoutWasTypedOnTheGermanKeyboard) {
    // A missing layout line stays an empty optional; the parser does not fill in a keyboard, so
    // callers can tell the two cases apart.
    EXPECT_FALSE(parse_ok("seed 1\n0 0 0\n").layout.has_value());
    EXPECT_EQ(parse_ok("seed 1\nlayout qwerty\n0 0 0\n").layout, KeyLayout::Qwerty);
}

TEST(InputScript, UnreadableFileIsNamed) {
    const ScriptLoad load = load_input_script("/no/such/dir/run.txt");
    ASSERT_FALSE(load.script.has_value());
    // No line number follows the path here, unlike in parse errors, because no line was reached.
    EXPECT_EQ(load.error.rfind("/no/such/dir/run.txt: ", 0), 0u) << load.error;
}

TEST(InputScript, NormaliseKeepsWhatAScriptCanSay) {
    // Every part holds something a script cannot express: a pointer off the screen, button bits
    // beyond the three known ones, and key 0. Normalising drops or clamps just those and keeps
    // keys 1 and 255.
    InputFrame f = frame_of(-3, 9999, 0xff, {0, 1, 255});
    normalise_input(f);
    EXPECT_EQ(f, frame_of(0, 767, platform::button_left | platform::button_right | platform::button_middle, {1, 255}));
}

TEST(InputScript, ScriptLineFormat) {
    std::string line;
    append_script_line(line, 17, frame_of(5, 6, 0, {}));
    EXPECT_EQ(line, "17 5 6 -");
    line.clear();
    // Buttons are written in a fixed order and keys ascending, whatever order they were set in, so
    // equal inputs give equal text.
    append_script_line(line, 18, frame_of(1023, 0, platform::button_middle | platform::button_left, {255, 1, 88}));
    EXPECT_EQ(line, "18 1023 0 LM 1 88 255");
}

// A run of inputs with long still stretches, as a player makes them.
std::vector<InputFrame> sample_run() {
    std::vector<InputFrame> run;
    InputFrame f;
    // The differing periods make changes fall sometimes together and sometimes alone, with
    // unchanged frames between them. At n = 0 all of them apply, so the very first frame already
    // differs from an empty input.
    for (int n = 0; n < 400; ++n) {
        if (n % 7 == 0) f.mouse_x = (f.mouse_x + 37) % 1024;
        if (n % 11 == 0) f.mouse_y = (f.mouse_y + 53) % 768;
        if (n % 13 == 0) f.buttons ^= platform::button_left;
        if (n % 29 == 0) f.buttons ^= platform::button_right;
        // 1 + n % 255 stays within 1 to 255, the codes a script accepts; key 0 could not be read
        // back.
        if (n % 17 == 0) f.keys.flip(static_cast<std::size_t>(1 + n % 255));
        if (n % 23 == 0) f.keys.flip(88);
        run.push_back(f);
    }
    return run;
}

TEST(InputScript, RecordingReadsBackFrameForFrameWithOneLinePerChange) {
    const auto dir = testing::make_temp_dir("record");
    const std::string path = (dir / "run.txt").string();
    const std::vector<InputFrame> run = sample_run();

    ScriptRecorder recorder;
    std::string error;
    // This seed is above the largest signed 64-bit value, so a signed conversion anywhere on the
    // way out or back would change it.
    ASSERT_TRUE(recorder.open(path, 12345678901234567890ull, error)) << error;
    // Has to come before the first recorded frame, as the parser refuses a layout line after one.
    recorder.record_layout(KeyLayout::Azerty);
    int changes = 0;
    // Starts as an empty input, matching what playback gives before the first line, so frame 0
    // counts as a change only if something is pressed or the pointer is away from 0, 0.
    InputFrame previous;
    for (std::size_t n = 0; n < run.size(); ++n) {
        recorder.record(static_cast<std::int64_t>(n), run[n]);
        if (run[n] != previous) ++changes;
        previous = run[n];
    }
    // The file is read back only once closing has succeeded, when all the lines have been written
    // out.
    ASSERT_TRUE(recorder.close(error)) << error;

    std::ifstream in(path, std::ios::binary);
    std::string first_line;
    std::getline(in, first_line);
    EXPECT_EQ(first_line, "seed 12345678901234567890");

    const ScriptLoad load = load_input_script(path);
    ASSERT_TRUE(load.script.has_value()) << load.error;
    EXPECT_EQ(load.script->seed, 12345678901234567890ull);
    EXPECT_EQ(load.script->layout, KeyLayout::Azerty);
    EXPECT_EQ(static_cast<int>(load.script->steps.size()), changes);
    // Guards the sample itself: without still frames, one line per change could not be told from
    // one line per frame.
    EXPECT_LT(changes, static_cast<int>(run.size()));
    ScriptPlayer player(*load.script);
    for (std::size_t n = 0; n < run.size(); ++n) {
        ASSERT_EQ(player.input_at(static_cast<std::int64_t>(n)), run[n]) << "frame " << n;
    }
    std::filesystem::remove_all(dir);
}

TEST(InputScript, RecorderThatCannotCreateItsFileSaysSo) {
    ScriptRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open("/no/such/dir/run.txt", 1, error));
    EXPECT_NE(error.find("/no/such/dir/run.txt"), std::string::npos);
}

}  // namespace
}  // namespace ombrast

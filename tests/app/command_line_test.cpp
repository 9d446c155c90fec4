/*
 * Feeds word lists, without the program's name, to parse_command_line and checks the three ways it
 * can end: run with options, stop with exit_ok after printing to out, or refuse with exit_usage
 * and a message in err. Nothing is started or opened here, as the parser only returns a
 * ParsedCommandLine. Accepted lines are checked field by field, while refused ones share a single
 * parameterized test and a table of cases. The last test calls parse_decimal directly to pin the
 * limits of its number types.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "platform/base/decimal.hpp"

namespace ombrast {
namespace {

TEST(CommandLine, NoArgumentsRunTheGameAsItAlwaysWas) {
    const ParsedCommandLine parsed = parse_command_line(std::vector<std::string>{});
    ASSERT_TRUE(parsed.run);
    EXPECT_TRUE(parsed.out.empty());
    EXPECT_TRUE(parsed.err.empty());
    const CommandLine& o = parsed.options;
    EXPECT_FALSE(o.windowed);
    EXPECT_FALSE(o.headless);
    // An absent seed or frame count is an empty optional, not 0, because 0 is a value the user may
    // give.
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.frames.has_value());
    EXPECT_TRUE(o.input_path.empty());
    EXPECT_TRUE(o.replay_path.empty());
    EXPECT_TRUE(o.record_path.empty());
    EXPECT_TRUE(o.trace_path.empty());
}

TEST(CommandLine, EveryOptionReachesItsField) {
    // The seed is the largest unsigned 64-bit number, so a detour through a signed or floating
    // type would show. Both spellings of a value are covered: the next word, as in "--seed N", and
    // the joined "--frames=600".
    const ParsedCommandLine parsed =
        parse_command_line(std::vector<std::string>{"--headless", "--seed", "18446744073709551615", "--frames=600",
                                                    "--input", "in.txt", "--trace", "t.jsonl", "--record", "r.txt"});
    ASSERT_TRUE(parsed.run) << parsed.err;
    const CommandLine& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.input_path, "in.txt");
    EXPECT_EQ(o.trace_path, "t.jsonl");
    EXPECT_EQ(o.record_path, "r.txt");

    // These two need a command line of their own: --windowed is refused beside --headless, and
    // --replay beside --input.
    const ParsedCommandLine windowed = parse_command_line(std::vector<std::string>{"--windowed", "--replay", "r.txt"});
    ASSERT_TRUE(windowed.run) << windowed.err;
    EXPECT_TRUE(windowed.options.windowed);
    EXPECT_EQ(windowed.options.replay_path, "r.txt");
}

TEST(CommandLine, SoundIsOnUnlessMutedAndRecordedOnlyWhenAsked) {
    const ParsedCommandLine plain = parse_command_line(std::vector<std::string>{});
    EXPECT_FALSE(plain.options.mute);
    EXPECT_TRUE(plain.options.audio_out_path.empty());
    const ParsedCommandLine parsed =
        parse_command_line(std::vector<std::string>{"--headless", "--mute", "--audio-out", "heard.wav"});
    ASSERT_TRUE(parsed.run) << parsed.err;
    EXPECT_TRUE(parsed.options.mute);
    EXPECT_EQ(parsed.options.audio_out_path, "heard.wav");
    // An empty path is also how the field looks when the option is absent, so accepting it would
    // silently record nothing; it must be refused instead.
    const ParsedCommandLine empty = parse_command_line(std::vector<std::string>{"--audio-out", ""});
    EXPECT_FALSE(empty.run);
    EXPECT_EQ(empty.exit_code, exit_usage);
    EXPECT_NE(empty.err.find("--audio-out"), std::string::npos) << empty.err;
}

TEST(CommandLine, MusicAndEffectsVolumesFrom0To100) {
    const ParsedCommandLine plain = parse_command_line(std::vector<std::string>{});
    // Unset has to differ from 0, which is a valid volume and is set for the effects just below.
    EXPECT_EQ(plain.options.music_volume, std::nullopt) << "the player's setting holds";
    EXPECT_EQ(plain.options.effects_volume, std::nullopt);
    // Read as octal, "040" would give 32.
    const ParsedCommandLine set =
        parse_command_line(std::vector<std::string>{"--music-volume", "040", "--effects-volume", "0"});
    ASSERT_TRUE(set.run) << set.err;
    EXPECT_EQ(set.options.music_volume, 40) << "decimal, not octal";
    EXPECT_EQ(set.options.effects_volume, 0);
    // 101 is the first value past the range. "1e2" would be 100, and so in range, if exponents
    // were understood; it is refused for its form.
    for (const char* bad : {"101", "-1", "50%", "", "1e2"}) {
        const ParsedCommandLine refused = parse_command_line(std::vector<std::string>{"--music-volume", bad});
        EXPECT_FALSE(refused.run) << bad;
        EXPECT_EQ(refused.exit_code, exit_usage);
        EXPECT_NE(refused.err.find("--music-volume"), std::string::npos) << refused.err;
    }
}

TEST(CommandLine, NumbersAreDecimalWhateverTheirLeadingZeros) {
    // A leading zero must not switch to octal: a shared replay's seed has to
    // mean the same on every machine.
    const ParsedCommandLine parsed = parse_command_line(std::vector<std::string>{"--seed", "010", "--frames", "0"});
    ASSERT_TRUE(parsed.run) << parsed.err;
    // Octal would make this 8. The frame count of 0 must arrive as a set value, since leaving it
    // out means something else.
    EXPECT_EQ(parsed.options.seed, 10u);
    EXPECT_EQ(parsed.options.frames, 0);
}

TEST(CommandLine, HelpAndVersionPrintOnStdoutAndEndWithZero) {
    const ParsedCommandLine help = parse_command_line(std::vector<std::string>{"--help"});
    // A false run does not mean failure by itself: a caller has to take the exit code along with
    // it, which is exit_ok here and exit_usage for a refused line.
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exit_code, exit_ok);
    EXPECT_NE(help.out.find("Usage"), std::string::npos);
    EXPECT_NE(help.out.find("--replay"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    const ParsedCommandLine version = parse_command_line(std::vector<std::string>{"--version"});
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exit_code, exit_ok);
    EXPECT_EQ(version.out, std::string("ombrast ") + OMBRAST_VERSION + "\n");
}

// A refused command line and the text its first error line must contain: the offending word if
// there is one to quote, otherwise the option concerned.
struct BadCommandLine {
    std::vector<std::string> args;
    std::string named;  // the message names this
};
// Shown in the test's name: the words given.
void PrintTo(const BadCommandLine& bad, std::ostream* os) {
    *os << "ombrast";
    // An empty word is shown as '' so that {"--frames", ""} can be told from a --frames with no
    // value at all.
    for (const std::string& word : bad.args) *os << ' ' << (word.empty() ? "''" : word);
}

// Empty on purpose: it only ties the parameter type to the suite name that TEST_P and the
// instantiation below both use.
class CommandLineRefused : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(CommandLineRefused, WithOneLineAndTheUsageOnStderrAndCodeTwo) {
    const ParsedCommandLine parsed = parse_command_line(GetParam().args);
    EXPECT_FALSE(parsed.run);
    EXPECT_EQ(parsed.exit_code, exit_usage);
    EXPECT_TRUE(parsed.out.empty());
    const std::size_t line_end = parsed.err.find('\n');
    // Has to stop the test here: with npos, line_end + 1 further down would wrap round to 0.
    ASSERT_NE(line_end, std::string::npos);
    const std::string first_line = parsed.err.substr(0, line_end);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(first_line.rfind("ombrast: ", 0), 0u) << first_line;
    EXPECT_NE(first_line.find(GetParam().named), std::string::npos) << first_line;
    // The usage follows right after the one line.
    EXPECT_EQ(parsed.err.find("Usage", line_end), line_end + 1) << parsed.err;
}

// The seed 18446744073709551616 is one past the largest that fits. An option given twice is
// refused rather than letting the last one win, and for a clashing pair the message must name the
// one that came second. Language codes are case-sensitive: "DE" fails here while "de" passes in
// the next test.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefused,
    ::testing::Values(BadCommandLine{{"--bogus"}, "--bogus"}, BadCommandLine{{"Data"}, "Data"},
                      BadCommandLine{{"--headless", "extra"}, "extra"}, BadCommandLine{{"--seed", "abc"}, "abc"},
                      BadCommandLine{{"--seed", "-1"}, "-1"}, BadCommandLine{{"--seed", "0x10"}, "0x10"},
                      BadCommandLine{{"--seed", "+5"}, "+5"},
                      BadCommandLine{{"--seed", "18446744073709551616"}, "18446744073709551616"},
                      BadCommandLine{{"--seed"}, "--seed"}, BadCommandLine{{"--seed", "1", "--seed", "2"}, "--seed"},
                      BadCommandLine{{"--frames", "-3"}, "-3"}, BadCommandLine{{"--frames", "1.5"}, "1.5"},
                      BadCommandLine{{"--frames", ""}, "--frames"},
                      BadCommandLine{{"--input", "a", "--replay", "b"}, "--replay"},
                      BadCommandLine{{"--headless", "--windowed"}, "--windowed"},
                      BadCommandLine{{"--trace", ""}, "--trace"}, BadCommandLine{{"--record="}, "--record"},
                      BadCommandLine{{"--lang", "fr"}, "fr"}, BadCommandLine{{"--lang", "DE"}, "DE"},
                      BadCommandLine{{"--lang"}, "--lang"}));

TEST(CommandLine, LangNamesTheRunsLanguage) {
    EXPECT_EQ(parse_command_line(std::vector<std::string>{"--lang", "en"}).options.language, "en");
    EXPECT_EQ(parse_command_line(std::vector<std::string>{"--lang=de"}).options.language, "de");
    // Without the option the language stays empty, which tells the caller that none was chosen for
    // this run.
    EXPECT_EQ(parse_command_line(std::vector<std::string>{}).options.language, "");
}

// The whole text must be digits that fit the type: blanks on either side and empty text give no
// value. The limit follows the template argument, so 9223372036854775808 fails as std::int64_t
// though it lies well within std::uint64_t.
TEST(CommandLine, StrictDecimalParsers) {
    EXPECT_EQ(parse_decimal<std::uint64_t>("0"), 0u);
    EXPECT_EQ(parse_decimal<std::uint64_t>("18446744073709551615"), 18446744073709551615ull);
    EXPECT_FALSE(parse_decimal<std::uint64_t>("18446744073709551616"));
    EXPECT_FALSE(parse_decimal<std::uint64_t>(" 1"));
    EXPECT_FALSE(parse_decimal<std::uint64_t>("1 "));
    EXPECT_FALSE(parse_decimal<std::uint64_t>(""));
    EXPECT_EQ(parse_decimal<std::int64_t>("9223372036854775807"), 9223372036854775807ll);
    EXPECT_FALSE(parse_decimal<std::int64_t>("9223372036854775808"));
}

}  // namespace
}  // namespace ombrast

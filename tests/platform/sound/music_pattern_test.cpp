// The music's pattern files as anyone may write them: the settings, voices
// and steps read as written, the loop rounded up to whole bars, and a table
// of broken files each refused with the line that breaks it.
#include "platform/sound/music_pattern.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ombrast::platform {
namespace {

// The text mixes what a hand-written file may hold: a CRLF line end, a comment after the settings,
// and a bar sign inside the steps, which adds no step. The second "lead:" line adds to the first
// instead of replacing it.
TEST(MusicPattern, ReadsSettingsVoicesAndSteps) {
    std::string error;
    const auto p = parse_pattern(
        "# a tune\n"
        "tempo 100\r\n"
        "beats 3\n"
        "steps 2\n"
        "voice lead square level=0.5 pan=-1 layer=2 attack=3 decay=40 sustain=0.25 release=9 cutoff=1500  # loud\n"
        "voice drum kick\n"
        "lead: A4 - . | C#4 Bb2 G9\n"
        "lead: C0\n"
        "drum: G1\n",
        error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->tempo, 100);
    // 3 beats of 2 steps each.
    EXPECT_EQ(p->steps_per_bar(), 6);
    ASSERT_EQ(p->voices.size(), 2u);
    const PatternVoice& lead = p->voices[0];
    EXPECT_EQ(lead.name, "lead");
    EXPECT_EQ(lead.wave, MusicWave::Square);
    EXPECT_FLOAT_EQ(lead.level, 0.5f);
    EXPECT_FLOAT_EQ(lead.pan, -1.0f);
    EXPECT_EQ(lead.layer, 2);
    EXPECT_FLOAT_EQ(lead.sustain, 0.25f);
    EXPECT_FLOAT_EQ(lead.cutoff_hz, 1500.0f);
    // Notes count semitones with C0 at 12, so A4 is 12 * 5 + 9 = 69 and Bb2 is 12 * 3 + 10 = 46.
    // G9 lands on 127, the largest value an int8_t holds.
    const std::vector<std::int8_t> steps{69, step_hold, step_rest, 61, 46, 127, 12};
    EXPECT_EQ(lead.steps, steps);
    EXPECT_EQ(p->voices[1].wave, MusicWave::Kick);
    EXPECT_EQ(p->loop_steps(), 12) << "seven steps round up to two bars of six";
}

TEST(MusicPattern, BrokenFilesAreRefusedWithTheirLine) {
    // The messages are compared whole, so their wording and line number are part of what is
    // tested. B#9 is well formed but would be note 132, past the top note 127.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "no voice"},
        {"tempo 20\nvoice a sine\n", "line 1: bad tempo"},
        {"tempo 120 4\nvoice a sine\n", "line 1: bad tempo"},
        {"steps 9\nvoice a sine\n", "line 1: bad steps"},
        {"voice a sine\ntempo 90\n", "line 2: tempo comes before the voices"},
        {"voice a organ\n", "line 1: unknown wave organ"},
        {"voice a sine level=2\n", "line 1: bad setting level=2"},
        {"voice a sine level=nan\n", "line 1: bad setting level=nan"},
        {"voice a sine layer=4\n", "line 1: bad setting layer=4"},
        {"voice a sine volume=1\n", "line 1: bad setting volume=1"},
        {"voice a sine\nvoice a saw\n", "line 2: bad or second voice a"},
        {"voice a sine\nb: C4\n", "line 2: steps of an unknown voice b:"},
        {"voice a sine\na: H4\n", "line 2: bad step H4"},
        {"voice a sine\na: C#\n", "line 2: bad step C#"},
        {"voice a sine\na: B#9\n", "line 2: bad step B#9"},
        {"voice a sine\nplay\n", "line 2: unknown word play"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_pattern(c.text, error)) << c.text;
        EXPECT_EQ(error, c.why) << c.text;
    }
}

TEST(MusicPattern, SizesAreBounded) {
    std::string error;
    std::string many = "voice a sine\na:";
    // The <= writes one rest more than a voice may hold.
    for (int i = 0; i <= max_voice_steps; ++i) many += " .";
    EXPECT_FALSE(parse_pattern(many, error));
    EXPECT_EQ(error, "line 2: too many steps");
    std::string voices;
    // Each voice has a line of its own, so the first one too many stands on line
    // max_pattern_voices + 1, the 17 expected below.
    for (int i = 0; i <= max_pattern_voices; ++i) voices += "voice v" + std::to_string(i) + " sine\n";
    EXPECT_FALSE(parse_pattern(voices, error));
    EXPECT_EQ(error, "line 17: too many voices");
    EXPECT_FALSE(parse_pattern(std::string(max_pattern_bytes + 1, ' '), error));
}

}  // namespace
}  // namespace ombrast::platform

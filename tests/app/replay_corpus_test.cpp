// The replay corpus: recorded games in tests/replays/ that walk every tile's
// first wave, the boss to "Gewonnen", the endless game into wave 6, a game over
// with a typed name, the help and highscore screens, a screenshot and a pause. Each is
// replayed headless in a temporary copy of the game data and its frame trace
// must digest to what was recorded, window by window. When play is meant to
// change, scripts/record_replays.sh records them again.

#include "app/replay_digest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/input_script.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

struct Recording {
    std::string name;  // file stem: tests/replays/NAME.rec and NAME.digest
    fs::path script;
    fs::path digest;
};

void PrintTo(const Recording& r, std::ostream* os) { *os << r.name; }

std::vector<Recording> corpus() {
    std::vector<Recording> all;
    for (const fs::directory_entry& entry : fs::directory_iterator(OMBRAST_REPLAY_DIR)) {
        if (entry.path().extension() != ".rec") continue;
        fs::path digest = entry.path();
        digest.replace_extension(".digest");
        all.push_back({entry.path().stem().string(), entry.path(), digest});
    }
    std::sort(all.begin(), all.end(), [](const Recording& a, const Recording& b) { return a.name < b.name; });
    return all;
}

// Sanitizer builds run the game many times slower. There the recordings that
// end games (the boss, the game over with its name and screenshot) and the
// screens are replayed in full, the walks over the tiles only through their
// first two windows, unless OMBRAST_REPLAY_FULL=1 asks for everything.
std::optional<std::size_t> windows_to_replay(const std::string& name) {
#if defined(__SANITIZE_ADDRESS__)
    const char* full = std::getenv("OMBRAST_REPLAY_FULL");
    if ((full == nullptr || std::string(full) != "1") && name.rfind("tiles_", 0) == 0) return 2;
#else
    (void)name;
#endif
    return std::nullopt;
}

class ReplayCorpus : public ::testing::TestWithParam<Recording> {
protected:
    // A fresh player: no table and no screenshots, whatever else used the generated data.
    ReplayCorpus() : root_(testing::make_temp_dir("replay")) {
        fs::copy(testing::generated_data_dir(), root_ / "Data", fs::copy_options::recursive);
        fs::remove(root_ / "Data" / "Highscore.txt");
        fs::remove_all(root_ / "Data" / "Screens");
        fs::create_directory(root_ / "Data" / "Screens");
    }
    ~ReplayCorpus() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_P(ReplayCorpus, ReplaysToItsRecordedTrace) {
    const Recording& recording = GetParam();
    const ScriptLoad load = load_input_script(recording.script.string());
    ASSERT_TRUE(load.script) << load.error;
    ASSERT_TRUE(load.script->seed) << recording.script << " names no seed";
    std::string error;
    const auto expected = parse_digest(testing::read_file(recording.digest), error);
    ASSERT_TRUE(expected) << recording.digest << ": " << error;

    const std::optional<std::size_t> windows = windows_to_replay(recording.name);
    std::int64_t limit = load.script->steps.empty() ? 0 : load.script->steps.back().frame + digest_window;
    if (windows) limit = std::min<std::int64_t>(limit, static_cast<std::int64_t>(*windows) * digest_window);
    const Replay replay = replay_script(*load.script, root_ / "Data", limit);

    const std::string difference = first_difference(*expected, replay.digest, windows);
    EXPECT_EQ(difference, "") << recording.name << ": " << difference
                              << " (re-record with scripts/record_replays.sh if play is meant to change)";
    if (!windows) {
        EXPECT_TRUE(replay.quit) << recording.name << " does not end by quitting from the menu";
        // F12 while playing saves the frame into the data copy's Screens/.
        const bool f12 = std::find(expected->covers.begin(), expected->covers.end(), "f12") != expected->covers.end();
        EXPECT_EQ(fs::exists(root_ / "Data" / "Screens" / "Screen_0.png"), f12) << recording.name;
    }
    EXPECT_FALSE(fs::exists(root_ / "Data" / "Highscore.txt")) << "a replay wrote the highscore table";
}

INSTANTIATE_TEST_SUITE_P(Recordings, ReplayCorpus, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<Recording>& info) { return info.param.name; });

// Together the recordings must walk the whole game, so that a re-recording by
// an autopilot that no longer clears a wave or beats the boss is noticed.
TEST(ReplayCorpusCoverage, TogetherTheRecordingsWalkTheWholeGame) {
    std::vector<std::string> facts;
    for (const Recording& recording : corpus()) {
        std::string error;
        const auto digest = parse_digest(testing::read_file(recording.digest), error);
        ASSERT_TRUE(digest) << recording.digest << ": " << error;
        facts.insert(facts.end(), digest->covers.begin(), digest->covers.end());
    }
    const auto has = [&](const std::string& fact) { return std::find(facts.begin(), facts.end(), fact) != facts.end(); };
    for (int tile = 0; tile <= 30; ++tile) EXPECT_TRUE(has("tile:" + std::to_string(tile))) << "tile " << tile;
    for (int tile = 1; tile <= 29; ++tile) EXPECT_TRUE(has("cleared:" + std::to_string(tile))) << "tile " << tile;
    int endless = 0;
    for (const std::string& fact : facts) {
        if (fact.rfind("endless:", 0) == 0) endless = std::max(endless, std::stoi(fact.substr(8)));
    }
    EXPECT_GE(endless, 6) << "the endless game must reach wave 6";
    for (const char* fact : {"won", "lost", "named", "help", "highscores", "f12", "paused"}) EXPECT_TRUE(has(fact)) << fact;
}

// The digest's own rules: windows of 600 frames, the first difference named.
TEST(TraceDigest, NamesTheFirstWindowThatDiffers) {
    TraceDigester a, b;
    for (int frame = 0; frame < 1500; ++frame) {
        const std::string line = "{\"frame\":" + std::to_string(frame) + "}";
        a.add_frame(line);
        b.add_frame(frame == 1300 || frame == 1400 ? line + " " : line);
    }
    const TraceDigest expected = a.finish();
    EXPECT_EQ(expected.frames, 1500);
    ASSERT_EQ(expected.windows.size(), 3u);
    EXPECT_EQ(first_difference(expected, expected), "");
    EXPECT_EQ(first_difference(expected, b.finish()), "frames 1200-1499 differ");
    EXPECT_EQ(first_difference(expected, b.finish(), 2), "");

    TraceDigester shorter;
    for (int frame = 0; frame < 700; ++frame) shorter.add_frame("{\"frame\":" + std::to_string(frame) + "}");
    EXPECT_EQ(first_difference(expected, shorter.finish()), "frames 600-1199 differ");
}

TEST(TraceDigest, TextFormReadsBackAndIsTheHashOfTheTraceBytes) {
    TraceDigester digester;
    digester.add_frame("a");
    digester.add_frame("b");
    const TraceDigest digest = digester.finish();
    // 64-bit FNV-1a of the bytes "a\nb\n"; of "a" alone it is the published af63dc4c8601ec8c.
    EXPECT_EQ(digest.whole, 0x78ed6781f136a14eULL);
    Fnv1a a;
    a.add("a");
    EXPECT_EQ(a.value(), 0xaf63dc4c8601ec8cULL);

    std::string error;
    const auto back = parse_digest(format_digest(digest, "two frames"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, digest);
    EXPECT_FALSE(parse_digest("frames 2\nwhole 0000000000000000\n", error));
    EXPECT_FALSE(parse_digest("frames 2\nwindow 0 1 00000000000000zz\nwhole 0000000000000000\n", error));
}

}  // namespace
}  // namespace ombrast

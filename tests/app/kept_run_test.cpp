// The kept run's file: its header reads back, a name goes in without touching
// the rest, and its seed puts the generator where the game's stood.

#include "app/kept_run.hpp"

#include <gtest/gtest.h>

#include "platform/base/random.hpp"

namespace ombrast {
namespace {

TEST(KeptRun, TheSeedStartsTheGeneratorInTheGivenState) {
    for (const std::uint64_t state : {0ULL, 1ULL, 0x853c49e6748fea9bULL, ~0ULL}) {
        EXPECT_EQ(platform::Random(seed_for_state(state)).state(), state) << state;
    }
    platform::Random drawn(42);
    for (int i = 0; i < 100; ++i) drawn.random_int(1000);
    platform::Random again(seed_for_state(drawn.state()));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(again.random_int(1000), drawn.random_int(1000));
}

TEST(KeptRun, HeaderReadsBackAndANameGoesInAlone) {
    KeptRunHeader header;
    header.tile = 7;
    header.score = -12;
    header.won = true;
    header.seed = 99;
    TraceDigester digester;
    for (int i = 0; i < 5; ++i) digester.add_frame("x");
    header.digest = digester.finish();
    header.frames = header.digest.frames;
    const std::string text = format_kept_run(header, "seed 99\n0 1 2 L\n");

    const KeptRunLoad load = parse_kept_run(text, "run.rec");
    ASSERT_EQ(load.fault, KeptRunFault::None) << load.error;
    EXPECT_EQ(load.header->tile, 7);
    EXPECT_EQ(load.header->score, -12);
    EXPECT_TRUE(load.header->won);
    EXPECT_EQ(load.header->digest, header.digest);
    ASSERT_EQ(load.script->steps.size(), 1u);

    const auto named = rename_kept_run(text, "J\xFCrgen");
    ASSERT_TRUE(named);
    EXPECT_EQ(parse_kept_run(*named, "run.rec").header->name, "J\xFCrgen");
    EXPECT_EQ(named->size(), text.size() + 6);  // the six bytes of the name
    EXPECT_EQ(named->substr(named->find("# seed")), text.substr(text.find("# seed")));
    EXPECT_FALSE(rename_kept_run("seed 1\n", "x"));
}

}  // namespace
}  // namespace ombrast

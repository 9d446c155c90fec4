// The per-frame list of sounds: one event per sound, its first x kept, its
// starts counted; room for every sound at once.
#include "state/sound_events.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ombrast {
namespace {

TEST(SoundEvents, RepeatsCountUpTheFirstEvent) {
    SoundEvents list;
    list.add(Sound::BossRing, 512);
    list.add(Sound::Laser, 10.6);
    // One call above plus these 75 make 76, and the later x of 100 must not replace the first 512.
    for (int i = 0; i < 75; ++i) list.add(Sound::BossRing, 100);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.begin()[0].sound, Sound::BossRing);
    EXPECT_EQ(list.begin()[0].x, 512);
    EXPECT_EQ(list.begin()[0].times, 76);
    EXPECT_EQ(list.begin()[1].x, 11) << "x is rounded to the nearest pixel";
    EXPECT_EQ(list.times(Sound::Pop), 0);
    list.clear();
    EXPECT_TRUE(list.empty());
}

TEST(SoundEvents, EverySoundFitsInOneFrame) {
    SoundEvents list;
    for (int round = 0; round < 3; ++round) {
        // Sounds go in from the last to the first, three rounds over, so the list must hold
        // sound_count events at once and later rounds may only raise their counts.
        for (int i = sound_count - 1; i >= 0; --i) list.add(static_cast<Sound>(i), i);
    }
    EXPECT_EQ(list.count(), sound_count);
    for (const SoundEvent& e : list) EXPECT_EQ(e.times, 3);
}

TEST(SoundEvents, NamesAreDistinctFileNames) {
    std::set<std::string> names;
    for (std::string_view n : sound_names) {
        EXPECT_FALSE(n.empty());
        EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos) << n;
        // A duplicate name would collapse in the set and leave it smaller than sound_count.
        names.insert(std::string(n));
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(sound_count));
    // Names are looked up by the enumerator's position, so a name inserted or left out in between
    // would shift this last one.
    EXPECT_EQ(sound_name(Sound::Screenshot), "screenshot") << "the last enumerator names the last file";
}

}  // namespace
}  // namespace ombrast

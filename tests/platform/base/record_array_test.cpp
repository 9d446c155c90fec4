#include "platform/base/record_array.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/random.hpp"
#include "platform/base/record_list.hpp"

namespace ombrast::platform {
namespace {

struct Rec {
    int id = 0;
    int life = 0;  // sweeps it survives
};

template <typename List>
std::vector<int> ids(const List& list) {
    std::vector<int> out;
    for (const Rec& r : list) out.push_back(r.id);
    return out;
}

template <typename List>
std::vector<int> sweep(List& list) {
    std::vector<int> visited;
    list.sweep([&](Rec& r) {
        visited.push_back(r.id);
        return --r.life >= 0;
    });
    return visited;
}

// Frames of sparks with mixed lives, added at the end and removed in the
// walk, the way the particle step uses both: the array visits, keeps and
// appends in exactly the order of the linked list.
TEST(RecordArray, KeepsTheOrderOfTheLinkedList) {
    Random rng(3);
    RecordList<Rec> list;
    RecordArray<Rec> array;
    int next_id = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const int added = rng.random_int(40);
        for (int i = 0; i < added; ++i) {
            const int life = rng.random_int(frame % 50 == 0 ? 1 : 30);
            list.add() = {next_id, life};
            array.add() = {next_id, life};
            ++next_id;
        }
        ASSERT_EQ(sweep(array), sweep(list)) << "frame " << frame;
        ASSERT_EQ(ids(array), ids(list)) << "frame " << frame;
        ASSERT_EQ(array.count(), list.count());
        if (frame == 120) {
            array.clear();
            list.clear();
        }
    }
    EXPECT_GT(next_id, 3000);
}

TEST(RecordArray, AddsZeroFilledRecordsAtTheEnd) {
    RecordArray<Rec> array;
    EXPECT_EQ(array.first(), nullptr);
    array.add() = {1, 5};
    array.sweep([](Rec&) { return false; });
    EXPECT_TRUE(array.empty());
    const Rec& fresh = array.add();
    EXPECT_EQ(fresh.id, 0);
    EXPECT_EQ(fresh.life, 0);
    array.add().id = 7;
    EXPECT_EQ(ids(array), (std::vector<int>{0, 7}));
    EXPECT_EQ(array.index_of(array.first()), 0);
}

}  // namespace
}  // namespace ombrast::platform

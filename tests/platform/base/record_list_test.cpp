#include "platform/base/record_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ombrast::platform {
namespace {

struct Rec {
    int id = 0;
};

std::vector<int> ids(RecordList<Rec>& list) {
    std::vector<int> out;
    for (const Rec& r : list) out.push_back(r.id);
    return out;
}

// Walks the list, removing the records whose id is in `doomed`, and returns
// the ids visited in order.
std::vector<int> walk_removing(RecordList<Rec>& list, std::vector<int> doomed) {
    std::vector<int> visited;
    list.reset();
    while (Rec* r = list.next()) {
        visited.push_back(r->id);
        for (int d : doomed) {
            if (r->id == d) list.remove_current();
        }
    }
    return visited;
}

RecordList<Rec>& fill(RecordList<Rec>& list, int n) {
    for (int i = 1; i <= n; ++i) list.add().id = i;
    return list;
}

TEST(RecordList, AddAppendsAfterTheCurrentRecord) {
    RecordList<Rec> list;
    fill(list, 3);
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3}));
    // After a full walk the last record is current, so adding appends.
    walk_removing(list, {});
    list.add().id = 4;
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 3, 4}));
    // Before the first record, adding puts the record in front.
    list.reset();
    list.add().id = 0;
    EXPECT_EQ(ids(list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RecordList, RemovalDuringTheWalkContinuesWithTheNextRecord) {
    struct Case {
        std::vector<int> doomed;
        std::vector<int> left;
    };
    const Case cases[] = {
        {{1}, {2, 3, 4}},        // the first: the walk goes on with the new first
        {{4}, {1, 2, 3}},        // the last: the walk ends normally
        {{2, 3}, {1, 4}},        // two in a row
        {{1, 2, 3, 4}, {}},      // everything
    };
    for (const Case& c : cases) {
        RecordList<Rec> list;
        fill(list, 4);
        EXPECT_EQ(walk_removing(list, c.doomed), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(ids(list), c.left);
        EXPECT_EQ(list.count(), c.left.size());
    }
}

TEST(RecordList, AddAfterRemovingTheLastRecordStillAppends) {
    RecordList<Rec> list;
    fill(list, 3);
    walk_removing(list, {3});
    list.add().id = 9;
    EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 9}));
}

TEST(RecordList, AddressesStayValidAndNodesAreReused) {
    RecordList<Rec> list;
    fill(list, 100);
    Rec* fifty = nullptr;
    for (Rec& r : list) {
        if (r.id == 50) fifty = &r;
    }
    for (int i = 0; i < 1000; ++i) list.add().id = 1000 + i;  // growth never moves records
    EXPECT_EQ(fifty->id, 50);
    EXPECT_EQ(list.index_of(fifty), 49);

    list.set_current(*fifty);
    list.remove_current();
    EXPECT_EQ(list.index_of(fifty), -1);
    // The freed node comes back zero-filled.
    Rec& again = list.add();
    EXPECT_EQ(&again, fifty);
    EXPECT_EQ(again.id, 0);
}

TEST(RecordList, ClearEmptiesAndTheNextAddIsFirst) {
    RecordList<Rec> list;
    fill(list, 5);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.reset();
    EXPECT_EQ(list.next(), nullptr);
    list.add().id = 7;
    EXPECT_EQ(ids(list), (std::vector<int>{7}));
}

TEST(RecordList, SetCurrentThenRemoveKeepsTheWalkGoing) {
    // A record removed by a nested walk: the nested walk ends on the last record,
    // then the outer record is made current again and removed.
    RecordList<Rec> list;
    fill(list, 4);
    std::vector<int> visited;
    list.reset();
    while (Rec* r = list.next()) {
        visited.push_back(r->id);
        if (r->id == 2) {
            list.reset();
            while (list.next() != nullptr) {
            }
            list.set_current(*r);
            list.remove_current();
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ids(list), (std::vector<int>{1, 3, 4}));
}

// A sweep keeps and removes exactly what a walk with remove_current would,
// ends in the same place (an add appends), and reuses the freed records in
// the same order.
TEST(RecordList, SweepEndsLikeAWalkThatRemoves) {
    const std::vector<std::vector<int>> doomed_cases{{}, {1}, {5}, {1, 2, 3, 4, 5}, {2, 4}, {1, 5}, {3}};
    for (const std::vector<int>& doomed : doomed_cases) {
        RecordList<Rec> walked;
        RecordList<Rec> swept;
        fill(walked, 5);
        fill(swept, 5);
        walk_removing(walked, doomed);
        std::vector<int> visited;
        swept.sweep([&](Rec& r) {
            visited.push_back(r.id);
            return std::find(doomed.begin(), doomed.end(), r.id) == doomed.end();
        });
        EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(ids(swept), ids(walked));
        EXPECT_EQ(swept.count(), walked.count());
        for (int extra = 6; extra <= 8; ++extra) {
            walked.add().id = extra;
            swept.add().id = extra;
        }
        EXPECT_EQ(ids(swept), ids(walked));
    }
    RecordList<Rec> empty;
    empty.sweep([](Rec&) { return false; });
    empty.add().id = 1;
    EXPECT_EQ(ids(empty), std::vector<int>{1});
}

}  // namespace
}  // namespace ombrast::platform

#include "platform/drawing/large_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/facade/screen_internal.hpp"

namespace ombrast::platform {
namespace {

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The sizes the game makes (the frame, the ring of kept turns) and the edges
// of the rounding: a buffer holds every element it was made with, filled,
// on the boundary it promises; the sanitizer build sees any byte short.
TEST(LargeBuffer, HoldsEveryElementFilledOnItsBoundary) {
    struct Case {
        std::size_t count;
        std::uintptr_t boundary;
    };
    const Case cases[] = {
        {1, 64},
        {1000, 64},
        {(std::size_t{1} << 18) - 1, 64},                                 // just under a megabyte of words
        {std::size_t{1} << 18, std::uintptr_t{2} << 20},                  // a megabyte
        {static_cast<std::size_t>(frame_pitch) * screen_height, std::uintptr_t{2} << 20},
        {(std::size_t{1} << 19) + 1, std::uintptr_t{2} << 20},            // a word over two megabytes
        {std::size_t{1} << 22, std::uintptr_t{2} << 20},                  // the ring of kept turns
    };
    for (const Case& c : cases) {
        LargeBuffer<std::uint32_t> b(c.count, 0xff102030u);
        ASSERT_EQ(b.size(), c.count);
        EXPECT_EQ(address(b.data()) % c.boundary, 0u) << c.count;
        std::size_t wrong = 0;
        for (const std::uint32_t v : b) wrong += v != 0xff102030u;
        EXPECT_EQ(wrong, 0u) << c.count;
        b[c.count - 1] = 7;
        EXPECT_EQ(*(b.end() - 1), 7u);
    }
}

// Moved, the memory goes with it and is given back once (the sanitizer
// build fails on a double or a missed free).
TEST(LargeBuffer, MovesItsMemoryAndGivesItBackOnce) {
    LargeBuffer<std::uint32_t> a(std::size_t{1} << 20, 5);
    const std::uint32_t* memory = a.data();
    LargeBuffer<std::uint32_t> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(b.data(), memory);
    LargeBuffer<std::uint32_t> c(10, 1);
    c = std::move(b);  // c's own ten words are given back
    EXPECT_EQ(c.data(), memory);
    EXPECT_EQ(c.size(), std::size_t{1} << 20);
    EXPECT_EQ(c[123], 5u);
    c = LargeBuffer<std::uint32_t>();
    EXPECT_TRUE(c.empty());
}

}  // namespace
}  // namespace ombrast::platform

/*
 * Checks that a frame kept from one round to the next needs clearing only where it was drawn on,
 * and that the cells reported as changed are the right ones. Each draw goes first to note, which
 * takes the command by reference and may turn a whole clear into clear_cells, and then to
 * run_command along with the mask from cleared(). The random tests compare the pixels of two
 * buffers fed from the same scenes. The table tests call note by hand and read the masks, in which
 * the row picks a word and the column a bit of it.
 */
#include "platform/drawing/frame_damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "platform/facade/screen_internal.hpp"
#include "test_support.hpp"

namespace ombrast::platform {
namespace {

// The masks expected further down rest on this size: cells are 16 by 8 pixels, so 1024 pixels make
// 64 columns, one for each bit of a 64-bit word, and 768 make 96 rows.
constexpr int width = 1024;
constexpr int height = 768;

// Sources of every kind a draw can read: an opaque block, a soft sprite and
// a spark's disc with their per-alpha weights.
struct Sources {
    std::vector<Pixel> block = std::vector<Pixel>(30 * 20, 0xff20a040u);
    std::vector<Pixel> soft = std::vector<Pixel>(10 * 10);
    std::vector<Pixel> disc = std::vector<Pixel>(10 * 10, 0);
    std::vector<std::uint16_t> weights;
    std::vector<std::uint16_t> disc_weights;
    // Commands made from these sources hold raw pointers into the vectors, so a Sources has to
    // outlive every frame built from it and its vectors must not be resized afterwards.
    Sources() {
        // Alpha climbs from 40 at i = 0 to 238 at i = 99, so no texel is clear or opaque and
        // whatever lies below, stale pixels included, shows in the result.
        for (int i = 0; i < 100; ++i) soft[static_cast<std::size_t>(i)] = (static_cast<Pixel>(i * 2 + 40) << 24) | 0x00e0c010u;
        make_weights({soft.data(), 10, 10}, 200, weights);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                // Doubled coordinates put the centre, 4.5, on a whole number. At x = 0, dx is -9
                // and dy at least 1 in size, giving 82 or more, so the outermost rows and columns
                // stay 0; at x = 1, dx is -7 and y from 2 to 7 passes.
                const int dx = 2 * x - 9, dy = 2 * y - 9;
                if (dx * dx + dy * dy <= 81) disc[static_cast<std::size_t>(y * 10 + x)] = 0xc040a0c0u;
            }
        }
        make_weights({disc.data(), 10, 10}, 150, disc_weights);
    }
};

// A frame of random draws of every kind, many of them partly or wholly off
// the screen: a clear first (colour 0 or, now and then, another colour).
std::vector<DrawCommand> random_frame(std::mt19937& rng, const Sources& s, std::vector<Point>& points) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<DrawCommand> frame;
    DrawCommand clear;
    clear.dst = {0, 0, width, height};
    // About one clear in six has the other colour. Both a change of colour and a repeat of either
    // one therefore turn up between frames, which gives whole clears as well as cut ones.
    clear.colour = pick(0, 5) == 0 ? 0xff102030u : opaque_black;
    frame.push_back(clear);
    // Commands refer to points by index, so the vector may grow while the frame is built. Emptying
    // it here means a frame's points last only until the next call with the same vector.
    points.clear();
    for (int i = 0; i < 60; ++i) {
        DrawCommand c;
        // The range runs past both sides: a 30 pixel block at x = -60 is wholly off the left, at
        // -10 it is cut by the edge, and at 1030 it is wholly off the right.
        const int x = pick(-60, width + 20);
        const int y = pick(-60, height + 20);
        switch (pick(0, 6)) {
            case 0:
                c.kind = DrawCommand::Kind::fill;
                c.dst = {x, y, pick(1, 90), pick(1, 90)};
                c.colour = 0xffff0000u;
                break;
            case 1:
                c.kind = DrawCommand::Kind::points;
                c.colour = 0xff00ff00u;
                c.first_point = static_cast<int>(points.size());
                c.point_count = 5;
                // The five points step 3 right and 1 down, spanning 13 by 5 pixels, so one command
                // can mark more than one cell or have just some of its points on the screen.
                for (int p = 0; p < 5; ++p) points.push_back({x + p * 3, y + p});
                break;
            case 2:
                c.kind = DrawCommand::Kind::copy;
                c.src = {s.block.data(), 30, 20};
                c.part = {0, 0, 30, 20};
                c.dst = {x, y, 30, 20};
                break;
            case 3:
            case 5: {
                // the spark's own loop, or any sprite's, whole or a part of it
                const bool disc = pick(0, 1) == 1;
                c.kind = DrawCommand::Kind::blend;
                c.src = {disc ? s.disc.data() : s.soft.data(), 10, 10};
                // Offset and size reach at most 4 + 6 = 10, so a part never leaves its 10 by 10
                // sprite. The disc is drawn whole every time, and the destination takes the size
                // of the part, since a blend here isn't stretched. The weights still belong to the
                // whole sprite, whatever the part.
                c.part = disc || pick(0, 1) == 0 ? Rect{0, 0, 10, 10} : Rect{pick(0, 4), pick(0, 4), pick(1, 6), pick(1, 6)};
                c.dst = {x, y, c.part.w, c.part.h};
                c.weights = disc ? s.disc_weights.data() : s.weights.data();
                break;
            }
            case 4:
                c.kind = DrawCommand::Kind::turned;
                c.src = {s.block.data(), 30, 20};
                c.part = {0, 0, 30, 20};
                // The destination's size is picked apart from the 30 by 20 source, so the block is
                // stretched as well as turned.
                c.dst = {x, y, pick(5, 120), pick(5, 120)};
                c.degrees = pick(0, 359);
                c.alpha = pick(1, 255);
                break;
            default:
                c.kind = DrawCommand::Kind::text;
                c.src = {s.soft.data(), 10, 10};
                c.part = {0, 0, 10, 10};
                c.dst = {x, y, pick(5, 40), pick(5, 40)};
                break;
        }
        frame.push_back(c);
    }
    return frame;
}

// Frame after frame, composing the draws as the damage leaves them (a clear
// refilling only what was touched) gives the same pixels as composing each
// frame from scratch with a whole clear.
TEST(FrameDamageTest, ClearingOnlyTheTouchedCellsGivesTheWholeClearsPixels) {
    const Sources sources;
    std::mt19937 rng(7);
    // This buffer is never reset between frames: each one is composed over what the last one left,
    // so a cell missed by a cut clear keeps its old pixels and shows up in the comparison.
    std::vector<Pixel> kept(width * height, opaque_black);
    std::vector<Pixel> fresh(width * height);
    const Target kept_target{kept.data(), width, height, 0, height};
    const Target fresh_target{fresh.data(), width, height, 0, height};
    FrameDamage damage;
    TurnedCache kept_turns;
    // Each target has its own cache, so a turn kept for one can't affect what is drawn on the
    // other.
    TurnedCache fresh_turns;
    std::vector<Point> points;
    int partial_clears = 0;
    for (int f = 0; f < 40; ++f) {
        const std::vector<DrawCommand> frame = random_frame(rng, sources, points);
        for (const DrawCommand& drawn : frame) {
            // note may rewrite the command, so it gets a copy; the fresh target needs the command
            // as drawn, with its whole clear.
            DrawCommand c = drawn;
            // This has to come before run_command, which reads both the kind that note settled on
            // and the cells it left in cleared().
            damage.note(c, points.data());
            partial_clears += c.kind == DrawCommand::Kind::clear_cells ? 1 : 0;
            run_command(kept_target, c, points.data(), damage.cleared().data(), kept_turns);
            run_command(fresh_target, drawn, points.data(), nullptr, fresh_turns);
        }
        ASSERT_EQ(kept, fresh) << "frame " << f;
    }
    // Without this the test would pass even if no clear were ever cut down. Two clears in a row
    // match in colour with a chance of 26 in 36, so about 28 of the 39 that follow another are
    // expected to be cut.
    EXPECT_GT(partial_clears, 20);
}

// The frame's rows lie further apart in memory than they are wide: every
// kind of draw must find its rows by the pitch and never write between them.
TEST(FramePitch, RowsLaidOutFurtherApartGetTheSamePixelsAndTheGapsStayUntouched) {
    const Sources sources;
    std::mt19937 rng(11);
    constexpr int pitch = width + 16;
    // No draw writes this value as an opaque colour: its alpha is 0x12, so an overwritten gap is
    // easy to tell from one left alone.
    constexpr Pixel gap = 0x12345678u;
    std::vector<Pixel> tight(width * height, opaque_black);
    std::vector<Pixel> spread(static_cast<std::size_t>(pitch) * height, gap);
    const Target tight_target{tight.data(), width, height, 0, height};
    const Target spread_target{spread.data(), width, height, 0, height, pitch};
    // The spread buffer starts as gap colour all over, so its visible part is made black to match
    // the tight one. The 16 pixels that end each 1040 pixel row must survive this call too.
    fill_rect(spread_target, {0, 0, width, height}, opaque_black);
    FrameDamage damage;
    TurnedCache tight_turns;
    TurnedCache spread_turns;
    std::vector<Point> points;
    for (int f = 0; f < 12; ++f) {
        for (DrawCommand c : random_frame(rng, sources, points)) {
            // One FrameDamage serves both targets because they receive the same commands in the
            // same order. It is told of each command once, and both targets run it before the next
            // is noted.
            damage.note(c, points.data());
            run_command(tight_target, c, points.data(), damage.cleared().data(), tight_turns);
            run_command(spread_target, c, points.data(), damage.cleared().data(), spread_turns);
        }
        for (int y = 0; y < height; ++y) {
            const Pixel* a = &tight[static_cast<std::size_t>(y) * width];
            const Pixel* b = &spread[static_cast<std::size_t>(y) * pitch];
            ASSERT_TRUE(std::equal(a, a + width, b)) << "frame " << f << ", row " << y;
            ASSERT_TRUE(std::all_of(b + width, b + pitch, [](Pixel p) { return p == gap; })) << "frame " << f << ", row " << y;
        }
    }
}

// Notes a black clear, a one-pixel box and a second clear, then looks at the kind the second one
// is left with. It may be cut only if it covers the whole frame, repeats the colour and follows a
// frame still known; each refused row of the table breaks just one of these conditions.
TEST(FrameDamageTest, OnlyARepeatedWholeClearOfAKnownFrameIsCutDown) {
    struct Case {
        const char* what;
        bool forget_between;
        Pixel second_colour;
        Rect second_box;
        bool cut;
    };
    const Case cases[] = {
        {"the same colour again", false, opaque_black, {0, 0, width, height}, true},
        {"a box larger than the frame", false, opaque_black, {-5, -5, width + 10, height + 10}, true},
        {"another colour", false, 0xff0000ffu, {0, 0, width, height}, false},
        {"a frame no longer known", true, opaque_black, {0, 0, width, height}, false},
        {"a box one pixel short", false, opaque_black, {0, 0, width, height - 1}, false},
    };
    for (const Case& k : cases) {
        FrameDamage damage;
        DrawCommand first;
        first.dst = {0, 0, width, height};
        first.colour = opaque_black;
        damage.note(first, nullptr);
        EXPECT_EQ(first.kind, DrawCommand::Kind::fill) << k.what;
        DrawCommand box;
        box.dst = {20, 10, 1, 1};  // one pixel in cell (1, 1)
        damage.note(box, nullptr);
        if (k.forget_between) damage.forget();
        DrawCommand second;
        second.dst = k.second_box;
        second.colour = k.second_colour;
        damage.note(second, nullptr);
        EXPECT_EQ(second.kind == DrawCommand::Kind::clear_cells, k.cut) << k.what;
        if (k.cut) {
            CellRows expected{};
            // Pixel (20, 10) is in column 20 / 16 = 1 and row 10 / 8 = 1. Comparing the whole mask
            // also shows that no other cell is refilled.
            expected[1] = 1u << 1;
            EXPECT_EQ(damage.cleared(), expected) << k.what;
        }
    }
}

// Frames drawn while composing is off never reach the frame, so the first
// clear once it is back must not trust what those frames touched.
TEST(FrameDamageTest, AClearAfterComposingWasOffClearsTheWholeFrame) {
    const std::unique_ptr<Screen> screen = testing::open_headless_screen();
    Screen& s = *screen;
    s.clear(0);
    s.draw_begin(target_screen);
    s.draw_box(100, 100, 20, 20, 0xffffff);
    s.draw_end();
    // Makes sure the box really reached the frame; otherwise the last check would find black
    // whatever the clears did.
    ASSERT_EQ(s.pixel(105, 105), 0xffffffu);
    s.internals().set_compose(false);
    s.clear(0);  // touches nothing, so the box's cells are no longer marked
    s.internals().set_compose(true);
    // Cut down to the cells touched since the clear before it, this one would refill nothing, and
    // the white box would still be there.
    s.clear(0);
    EXPECT_EQ(s.pixel(105, 105), 0u);
}

// What the display is told changed from one flip to the next: every cell
// drawn in either frame (the older ones are cleared), or nothing known.
TEST(FrameDamageTest, TheChangesSinceTheLastFlipAreTheCellsDrawnInThisFrameOrTheOneBefore) {
    constexpr Pixel red = 0xffff0000u;
    struct Frame {
        const char* what;
        bool forget_first;
        Pixel clear;
        std::vector<Rect> boxes;
        bool known;
        std::vector<std::pair<int, std::uint64_t>> cells;  // row of cells, its changed columns
    };
    // The order of the rows matters, because one FrameDamage runs through them all and each
    // expectation includes the boxes of the row before. The box at x = 32, 48 wide, covers columns
    // 2 to 4, hence 0b11100 in row 40 / 8 = 5; the row after it lists that mask again beside its
    // own two corner cells.
    const std::vector<Frame> frames = {
        {"the first clear: nothing known", false, opaque_black, {{20, 10, 1, 1}}, false, {}},
        {"a box in another cell", false, opaque_black, {{50, 20, 2, 2}}, true, {{1, 1u << 1}, {2, 1u << 3}}},
        {"nothing drawn: the last box cleared", false, opaque_black, {}, true, {{2, 1u << 3}}},
        {"nothing again: nothing changed", false, opaque_black, {}, true, {}},
        {"another colour", false, red, {{20, 10, 1, 1}}, false, {}},
        {"a box over three cells", false, red, {{32, 40, 48, 8}}, true, {{1, 1u << 1}, {5, 0b11100u}}},
        {"two boxes in one frame", false, red, {{0, 0, 1, 1}, {1023, 767, 1, 1}}, true,
         {{5, 0b11100u}, {0, 1u}, {cell_rows - 1, 1ull << 63}}},
        {"a frame no longer known", true, red, {}, false, {}},
    };
    FrameDamage damage;
    for (const Frame& f : frames) {
        if (f.forget_first) damage.forget();
        DrawCommand clear;
        clear.dst = {0, 0, width, height};
        clear.colour = f.clear;
        damage.note(clear, nullptr);
        for (const Rect& r : f.boxes) {
            DrawCommand box;
            box.dst = r;
            damage.note(box, nullptr);
        }
        CellRows changed{};
        // Called once a frame, after its last draw, as a flip would do, and also when the answer
        // is that nothing is known; the mask isn't looked at in that case.
        ASSERT_EQ(damage.take_changes(changed), f.known) << f.what;
        if (!f.known) continue;
        CellRows expected{};
        for (const auto& [row, columns] : f.cells) expected[static_cast<std::size_t>(row)] |= columns;
        EXPECT_EQ(changed, expected) << f.what;
    }
}

// A fresh frame is black: started known, its first black clear refills
// nothing and its first changes are the cells drawn, as any later frame's;
// a first clear to another colour still changes every pixel.
TEST(FrameDamageTest, AFreshFrameStartedKnownChangesOnlyWhereItsFirstFrameDraws) {
    struct Case {
        const char* what;
        Pixel clear;
        bool known;
    };
    const Case cases[] = {{"cleared black", opaque_black, true}, {"cleared red", 0xffff0000u, false}};
    for (const Case& k : cases) {
        FrameDamage damage;
        // Tells the damage that the frame already holds black, so the first clear is judged like a
        // repeat. The red case shows that the colour still has to match.
        damage.start_known(opaque_black);
        DrawCommand clear;
        clear.dst = {0, 0, width, height};
        clear.colour = k.clear;
        damage.note(clear, nullptr);
        EXPECT_EQ(clear.kind == DrawCommand::Kind::clear_cells, k.known) << k.what;
        if (k.known) {
            EXPECT_EQ(damage.cleared(), CellRows{}) << k.what;
        }
        DrawCommand box;
        box.dst = {50, 20, 2, 2};  // cell (3, 2)
        damage.note(box, nullptr);
        CellRows changed{};
        ASSERT_EQ(damage.take_changes(changed), k.known) << k.what;
        if (!k.known) continue;
        CellRows expected{};
        expected[2] = 1u << 3;
        EXPECT_EQ(changed, expected) << k.what;
    }
}

// Bit c of row r stands for the rectangle at (16c, 8r), 16 by 8. A gap of one column is bridged,
// so 0b101 gives one area 48 wide that takes in an unchanged cell, while rows merge only if they
// touch and have the same columns.
TEST(FrameDamageTest, ChangedCellsBecomeFewRectanglesCoveringThemAll) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint64_t>> cells;
        std::vector<Rect> areas;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"one cell", {{0, 1u}}, {{0, 0, 16, 8}}},
        {"a gap of one cell is joined", {{0, 0b101u}}, {{0, 0, 48, 8}}},
        {"a gap of two cells is not", {{0, 0b1001u}}, {{0, 0, 16, 8}, {48, 0, 16, 8}}},
        {"the same columns down three rows", {{3, 0b110000u}, {4, 0b110000u}, {5, 0b110000u}}, {{64, 24, 32, 24}}},
        {"other columns below", {{3, 0b110000u}, {4, 0b1110000u}}, {{64, 24, 32, 8}, {64, 32, 48, 8}}},
        {"two columns side by side down two rows", {{0, 1u | 1u << 10}, {1, 1u | 1u << 10}},
         {{0, 0, 16, 16}, {160, 0, 16, 16}}},
        {"the last cell", {{cell_rows - 1, 1ull << 63}}, {{1008, 760, 16, 8}}},
        {"a whole row", {{10, ~0ull}}, {{0, 80, 1024, 8}}},
        {"rows apart stay apart", {{1, 1u}, {3, 1u}}, {{0, 8, 16, 8}, {0, 24, 16, 8}}},
    };
    // Shared by all the cases, so changed_areas has to replace what the vector held; areas left
    // from an earlier case would spoil the count.
    std::vector<Rect> areas;
    for (const Case& k : cases) {
        CellRows changed{};
        for (const auto& [row, columns] : k.cells) changed[static_cast<std::size_t>(row)] = columns;
        changed_areas(changed, areas);
        ASSERT_EQ(areas.size(), k.areas.size()) << k.what;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].x, k.areas[i].x) << k.what << " " << i;
            EXPECT_EQ(areas[i].y, k.areas[i].y) << k.what << " " << i;
            EXPECT_EQ(areas[i].w, k.areas[i].w) << k.what << " " << i;
            EXPECT_EQ(areas[i].h, k.areas[i].h) << k.what << " " << i;
        }
    }
}

}  // namespace
}  // namespace ombrast::platform

/*
 * Tests the compositor at two levels. The row and rectangle loops run on random pixels and are
 * compared with plain arithmetic, with a plain twin or with a run over the whole frame. Then game
 * scenes are played headless, the draw commands of the last frame are replayed through SDL's
 * software renderer, and the two pictures are compared pixel by pixel. The same commands yield a
 * mask of where small rounding differences are allowed; elsewhere a single differing pixel fails
 * the scene.
 */
#include "platform/drawing/compositor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "levels/boss.hpp"
#include "levels/waves.hpp"
#include "platform/files/image.hpp"
#include "platform/base/random.hpp"
#include "platform/facade/screen_internal.hpp"
#include "platform/drawing/pixel_samples.hpp"
#include "sdl_reference.hpp"
#include "test_support.hpp"
#include "weapons/particles.hpp"

namespace ombrast::platform {
namespace {

using samples::frame_pixels;
using samples::pixel_runs;
using samples::random_pixels;

// --- the loops ----------------------------------------------------------------

unsigned exact_blend(unsigned s, unsigned d, unsigned a) { return (s * a + d * (255 - a) + 127) / 255; }

// Both rows start from the same pixels, so the vector row is held to the plain one and the plain
// one to exact_blend. Adding 127 before dividing by 255 rounds to nearest: 200 over 100 at alpha
// 128 gives (25600 + 12700 + 127) / 255 = 150.
TEST(CompositorLoops, VectorAndPlainRowsGiveTheExactlyRoundedBlend) {
    Random rng(5);
    for (const unsigned alpha : {0u, 1u, 7u, 128u, 254u, 255u}) {
        for (const int n : {1, 2, 3, 5, 10, 17, 64, 200}) {
            const std::vector<Pixel> src = n == 200 ? pixel_runs(rng, 200) : random_pixels(rng, static_cast<std::size_t>(n));
            std::vector<Pixel> vector_row = frame_pixels(rng, static_cast<std::size_t>(n));
            std::vector<Pixel> plain_row = vector_row;
            const std::vector<Pixel> under = vector_row;
            blend_row(vector_row.data(), src.data(), n, alpha);
            blend_row_plain(plain_row.data(), src.data(), n, alpha);
            ASSERT_EQ(vector_row, plain_row) << "alpha " << alpha << " n " << n;
            for (int i = 0; i < n; ++i) {
                // The pixel's own alpha is scaled by the draw's alpha and rounded before any
                // colour is blended. Two alphas of 128 give (16384 + 127) / 255 = 64. Rounding
                // only once at the end would give other colours.
                const unsigned a = ((src[i] >> 24) * alpha + 127) / 255;
                for (const int shift : {0, 8, 16}) {
                    const unsigned want = exact_blend((src[i] >> shift) & 0xff, (under[i] >> shift) & 0xff, a);
                    ASSERT_EQ((plain_row[i] >> shift) & 0xff, want) << "alpha " << alpha << " pixel " << i;
                }
                // Whatever the source alpha, the frame stays opaque.
                ASSERT_EQ(plain_row[i] >> 24, 0xffu);
            }
        }
    }
}

// Boxes of every width the vector stores take (whole groups and tails),
// cut by the target's edges and rows: exactly their pixels change.
TEST(CompositorLoops, FillsExactlyTheBoxWithinTheTarget) {
    Random rng(8);
    constexpr int w = 70, h = 12;
    for (const int width : {1, 3, 15, 16, 17, 31, 32, 33, 48, 69, 90}) {
        // The target holds rows 2 to 9 only. The first box starts one row above them, the second
        // hangs over the left edge and the bottom, the third over the right edge and the top.
        // Narrow boxes can miss entirely: width 3 at x = -5 ends before column 0, so nothing may
        // change.
        for (const Rect box : {Rect{2, 1, width, 3}, Rect{-5, 4, width, 9}, Rect{w - width / 2, -2, width, 5}}) {
            std::vector<Pixel> frame = random_pixels(rng, w * h);
            std::vector<Pixel> want = frame;
            const Pixel colour = 0xff0a0b0cu;
            fill_rect({frame.data(), w, h, 2, 10}, box, colour);
            for (int y = std::max(box.y, 2); y < std::min(box.y + box.h, 10); ++y) {
                for (int x = std::max(box.x, 0); x < std::min(box.x + box.w, w); ++x) want[static_cast<std::size_t>(y * w + x)] = colour;
            }
            ASSERT_EQ(frame, want) << "width " << width << " at " << box.x << ", " << box.y;
        }
    }
}

// A band composes exactly the rows of the whole frame that it holds.
TEST(CompositorLoops, BandsComposeTheSameRowsAsTheWholeFrame) {
    Random rng(3);
    const std::vector<Pixel> texels = random_pixels(rng, 30 * 20);
    const Texels src{texels.data(), 30, 20};
    // The opaque fill comes first, so the blends that follow have a defined background in both
    // runs. The draws reach across band borders, where a loop that restarted its source stepping
    // at the band's first row would show.
    auto draw = [&](const Target& t) {
        fill_rect(t, {0, 0, 100, 100}, opaque_black | 0x102030);
        blend_turned(t, src, {0, 0, 30, 20}, {20, 30, 45, 30}, 37, 200);
        blend_scaled(t, src, {5, 5, 20, 10}, {50, 40, 33, 47}, 255);
        copy_opaque(t, src, {0, 0, 30, 20}, 60, 70);
    };
    std::vector<Pixel> whole(100 * 100);
    draw({whole.data(), 100, 100, 0, 100});
    std::vector<Pixel> banded(100 * 100);
    // Bands of 17 rows do not divide 100, so the last one holds just rows 85 to 99. Each band gets
    // the pointer to the whole frame and limits itself by its row range.
    for (int y = 0; y < 100; y += 17) draw({banded.data(), 100, 100, y, std::min(y + 17, 100)});
    EXPECT_EQ(whole, banded);
}

// --- whole frames against SDL's software renderer ---------------------------

struct FrameCase {
    // Serves as the test's name and as the stem of the saved pictures, so it must be unique and
    // hold only letters, digits and underscores, as GoogleTest demands.
    std::string name;
    std::function<void(Game&)> set_up;  // after start-up; then frames are played
    // How long the scene runs before it is compared; only the last of these frames is.
    int frames = 60;
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// The lists are emptied after the first playing frame, so whatever that frame spawned is gone and
// the scene holds only what its case adds. Setting banner_level equal to level keeps the level
// banner from running.
void begin_game(Game& g, int level) {
    g.game_state = GameState::Playing;
    run_frame(g);
    g.entities.clear();
    g.shots.clear();
    g.particles.clear();
    g.level = level;
    g.banner_level = level;
}

void kind_case(Game& g, EntityKind kind) {
    begin_game(g, 1000);
    // A snake is spawned as a whole, so the head and body cases set up the same scene.
    if (kind == EntityKind::SnakeH || kind == EntityKind::SnakeB) {
        spawn_snake(g, SnakePlacement::InArena);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        testing::spawn_ready(g, kind, 200 + 200 * i, 250 + 90 * i, 40 * i + 10);
    }
}

std::vector<FrameCase> frame_cases() {
    std::vector<FrameCase> cases;
    cases.push_back({"menu", [](Game&) {}, 3});
    // Indexed by the value of EntityKind, so the names must follow the enum's order and a new kind
    // needs its name at the matching place.
    const char* kinds[] = {"disc", "drone", "mgbot", "snake_head", "snake_body", "beamer",
                           "hunter", "shooter", "double", "beamer2", "battlebot"};
    for (int k = 0; k < entity_kind_count; ++k) {
        cases.push_back({std::string("enemy_") + kinds[k], [k](Game& g) { kind_case(g, static_cast<EntityKind>(k)); }, 70});
    }
    for (int phase = 1; phase <= 5; ++phase) {
        cases.push_back({"boss_phase_" + std::to_string(phase), [phase](Game& g) {
                             begin_game(g, 30);
                             activate_boss(g);
                             g.boss_y = 384;
                             g.boss_phase = phase;
                             // Puts the hit points just below each fifth of 100, to agree with the
                             // phase set above: phase 1 gives 99, phase 2 gives 79 and phase 5
                             // gives 19.
                             g.boss_hp = 100 * (6 - phase) / 5 - 1;
                         },
                         50});
    }
    cases.push_back({"ring_explosion", [](Game& g) {
                         begin_game(g, 1000);
                         g.boss_active = 2;  // no wave comes
                         emit_ring_explosion(g, 500, 400);
                         emit_ring_explosion(g, 300, 200);
                     },
                     4});
    cases.push_back({"hud_and_banner", [](Game& g) {
                         begin_game(g, 7);
                         testing::spawn_ready(g, EntityKind::Drohne, 100, 600);
                         g.banner_level = 6;  // the banner of level 7 runs
                         g.score = 9876543;
                         g.life = 86;
                     },
                     60});
    cases.push_back({"help", [](Game& g) { g.game_state = GameState::Controls; }, 3});
    cases.push_back({"highscores", [](Game& g) {
                         g.result_title = "Game Over";
                         g.result_title_color = 0xff;
                         g.game_state = GameState::Highscores;
                         // The frame runs before the table is filled, so anything that entering
                         // this state does to the rows cannot overwrite the entries below. The
                         // names carry umlauts as Windows-1252 bytes to bring non-ASCII glyphs
                         // into the picture.
                         run_frame(g);
                         for (int i = 0; i < highscore_rows; ++i) {
                             g.highscores[static_cast<std::size_t>(i)].name = "Spieler \xC4\xD6\xDC " + std::to_string(i);
                             g.highscores[static_cast<std::size_t>(i)].score = 1000 * (10 - i);
                         }
                     },
                     3});
    return cases;
}

// Pixels drawn only by boxes, lines, opaque copies and keyed sprites at full
// alpha must match SDL exactly; those under turned quads, text, translucent
// draws or soft-edged images may differ a little.
enum class Under : std::uint8_t { exact, turned, translucent, text };

struct Cover {
    Under last = Under::exact;  // what last drew over the pixel where that may differ a little
    int layers = 0;             // how many such draws cover it
};

// SDL truncates every step of a blend, we round it; over the same pixel each
// translucent layer may therefore come out up to 2 levels apart.
std::vector<Cover> tolerant_pixels(const DrawList& list) {
    // Pixels start as exact with no layers, and only tolerant draws mark them. A later opaque draw
    // does not clear the mark, so the mask may allow more than needed but never less for the draws
    // it counts.
    std::vector<Cover> mask(static_cast<std::size_t>(screen_width) * screen_height);
    for (const DrawCommand& c : list.commands) {
        Rect area = c.dst;
        bool tolerant = c.kind == DrawCommand::Kind::turned || c.kind == DrawCommand::Kind::text ||
                        (c.kind == DrawCommand::Kind::blend && c.alpha < 255);
        // A blend at full alpha is still exact if its source pixels are all either clear or
        // opaque, as in a keyed sprite. One pixel of partial alpha within the drawn part makes the
        // whole draw tolerant.
        if (c.kind == DrawCommand::Kind::blend && !tolerant) {
            for (int y = c.part.y; y < c.part.y + c.part.h && !tolerant; ++y) {
                for (int x = c.part.x; x < c.part.x + c.part.w; ++x) {
                    const Pixel a = c.src.pixels[static_cast<std::size_t>(y) * c.src.width + x] >> 24;
                    if (a != 0 && a != 255) tolerant = true;
                }
            }
        }
        if (!tolerant) continue;
        const Under under = c.kind == DrawCommand::Kind::turned ? Under::turned
                            : c.kind == DrawCommand::Kind::text ? Under::text
                                                                : Under::translucent;
        if (c.kind == DrawCommand::Kind::turned) {  // the turned rectangle's bounding box
            // Half the diagonal reaches the corners at any angle, and 2 more pixels cover
            // rounding. A 30 by 40 rectangle gives 25 + 2 = 27, so a square of 54 around its
            // centre is marked.
            const int r = static_cast<int>(std::hypot(area.w, area.h) / 2) + 2;
            area = {area.x + area.w / 2 - r, area.y + area.h / 2 - r, 2 * r, 2 * r};
        }
        // Draws may hang over the screen's edge; clipping keeps the index inside the mask.
        for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, screen_height); ++y) {
            for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, screen_width); ++x) {
                Cover& cover = mask[static_cast<std::size_t>(y) * screen_width + x];
                cover.last = under;
                ++cover.layers;
            }
        }
    }
    return mask;
}

// Turns packed pixels into the red, green, blue, alpha byte order of Image: 0xff102030 becomes 10
// 20 30 ff. The pitch counts pixels, not bytes, and may exceed the screen's width.
Image as_image(const Pixel* pixels, int pitch) {
    Image image(screen_width, screen_height);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const Pixel p = pixels[static_cast<std::size_t>(y) * pitch + x];
            std::uint8_t* q = image.at(x, y);
            q[0] = static_cast<std::uint8_t>(p >> 16);
            q[1] = static_cast<std::uint8_t>(p >> 8);
            q[2] = static_cast<std::uint8_t>(p);
            q[3] = 255;
        }
    }
    return image;
}

class FramesAgainstSdl : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramesAgainstSdl, MatchSdlsSoftwareRenderer) {
    const FrameCase& fc = GetParam();
    testing::HeadlessGame hg;
    Game& g = *hg;
    g.save_highscores = false;
    startup(g);
    fc.set_up(g);
    DrawList list;
    Screen::Impl& impl = hg.screen->internals();
    // Recording starts after the set-up, and the list is emptied before each frame, so at the end
    // it holds the last frame's draws alone, matching what impl.frame shows.
    impl.recording = &list;
    for (int f = 0; f < fc.frames; ++f) {
        list.clear();
        // Lifts the player's life back to at least 50 before each frame, so that damage does not
        // end the game in the middle of a scene.
        g.life = std::max(g.life, 50);
        platform::InputFrame in;
        in.mouse_x = 640;
        in.mouse_y = 520;
        g.input.feed(in);
        run_frame(g);
    }
    // With no recorded draws the comparison would say nothing about the compositor.
    ASSERT_FALSE(list.commands.empty());
    bench::SdlReference reference;
    ASSERT_TRUE(reference.ok());
    reference.replay(list);

    const std::vector<Cover> tolerant = tolerant_pixels(list);
    long long strict_diffs = 0;
    long long small_diffs = 0;  // 1 or 2 levels
    long long large_diffs = 0;  // more, under turned quads and blends
    long long tolerant_count = 0;
    // Indexed by Under. Entry 0 stays zero, because a pixel with at least one layer has had its
    // last set to one of the other three values.
    long long large_by[4] = {0, 0, 0, 0};
    long long over_two = 0;     // by more than 2 levels, however many layers
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * screen_width + x;
            const Pixel ours = impl.frame_at(x, y);
            const Pixel sdl = reference.pixels()[static_cast<std::size_t>(y) * reference.pitch_pixels() + x];
            int worst = 0;
            for (const int shift : {0, 8, 16}) {
                // The colour channel that is furthest off decides for the pixel; alpha is not
                // compared.
                worst = std::max(worst, std::abs(static_cast<int>((ours >> shift) & 0xff) -
                                                 static_cast<int>((sdl >> shift) & 0xff)));
            }
            const Cover& cover = tolerant[i];
            tolerant_count += cover.layers > 0 ? 1 : 0;
            if (worst == 0) continue;
            // Counted apart from the classes below: a pixel under three layers that is 5 levels
            // off is small, since 5 <= 6, yet it counts here too. This number is only printed.
            over_two += worst > 2 ? 1 : 0;
            if (cover.layers == 0) {
                ++strict_diffs;
                // Only the first three places are reported, so a broken draw does not flood the
                // log; the full count is checked after the loop.
                if (strict_diffs <= 3) ADD_FAILURE() << "exact pixel differs at " << x << "," << y;
            } else if (worst <= 2 * cover.layers) {
                ++small_diffs;
            } else {
                ++large_diffs;
                ++large_by[static_cast<int>(cover.last)];
            }
        }
    }
    const long long all = static_cast<long long>(screen_width) * screen_height;
    std::cout << "[ compare  ] " << fc.name << ": " << list.commands.size() << " draws, " << tolerant_count
              << " pixels under turned/blended draws, differing by up to 2 levels per layer: " << small_diffs << ", by more: " << large_diffs
              << " (" << 100.0 * static_cast<double>(large_diffs) / static_cast<double>(all)
              << "% of the frame; under turned quads " << large_by[1] << ", translucent draws " << large_by[2]
              << ", text " << large_by[3] << "); by more than 2 levels at all: " << over_two << " ("
              << 100.0 * static_cast<double>(over_two) / static_cast<double>(all) << "%)\n";
    EXPECT_EQ(strict_diffs, 0);
    // The limit is kept in whole numbers: a frame of 1024 by 768 pixels may have 7864 such
    // differences, and one more fails.
    EXPECT_LE(large_diffs * 100, all) << "more than 1% of the frame differs by more than 2 levels";
    // Both pictures are written only when this variable names a directory, and for passing scenes
    // as well, so they can be looked at side by side.
    if (const char* dir = std::getenv("OMBRAST_COMPARE_DIR")) {
        const std::filesystem::path out(dir);
        png_save((out / (fc.name + "_ours.png")).string(), as_image(impl.frame.data(), platform::frame_pitch), true);
        png_save((out / (fc.name + "_sdl.png")).string(), as_image(reference.pixels(), reference.pitch_pixels()), true);
    }
}

// Each scene becomes a test of its own, so one can be run by a filter such as
// Scenes/FramesAgainstSdl.MatchSdlsSoftwareRenderer/menu.
INSTANTIATE_TEST_SUITE_P(Scenes, FramesAgainstSdl, ::testing::ValuesIn(frame_cases()),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ombrast::platform

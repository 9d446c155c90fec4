// Our drawing of recorded frames, timed the same way natively and in the
// browser's build (WebAssembly with SIMD, in headless Chromium and under
// Node), so that scripts/web_bench.sh can set them side by side in one run.
//
//   ombrast_draw_timing [REPETITIONS]          natively
//   node ombrast_draw_timing.js [REPETITIONS]  the browser's build under Node
//   draw_timing.html#REPETITIONS               the same in a browser (its console)
//
// For boss phase 3, endless wave 50 and 10 rings per frame (bench/scenes.cpp,
// the scene benchmark's own scenes, warmed up alike) it records the draw
// lists of a run of frames and composes them again and again on one thread,
// as the game draws. Prints per scene one line
//   draw SCENE MS DRAWS FINGERPRINT PIXELS
// (MS: the median over the repetitions of milliseconds per composed frame;
// the fingerprint hashes every command but the texts' pixels, which differ
// where the font rasteriser does, so equal fingerprints mean the same list;
// PIXELS hashes the frames the lists compose, texts left out, so equal ones
// mean the loops drew the same pixels),
// then one line of whole frames as the game plays them headless (playing and
// composing as it draws), after the first 60:
//   frame SCENE MEDIAN_MS MAX_MS FRAMES

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/drawing/bands.hpp"
#include "platform/facade/screen_internal.hpp"
#include "scenes.hpp"

namespace ombrast::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int recorded_frames = 20;  // the lists composed in a pass, in the order played
constexpr int passes = 3;            // timed passes over them a repetition, after one untimed
constexpr int untimed_whole_frames = 60;
constexpr int timed_whole_frames = 600;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return 0;
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// FNV-1a over a list's commands: kinds, places, parts, turns, alphas, colours
// and points. The source pixels are left out (a text's pixels are the font
// rasteriser's), and so are texts' sizes, which its metrics set.
struct Fingerprint {
    std::uint64_t h = 14695981039346656037ull;
    void add(long long v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add(const platform::Rect& r) {
        add(r.x);
        add(r.y);
        add(r.w);
        add(r.h);
    }
    void add(const platform::DrawList& list) {
        for (const platform::DrawCommand& c : list.commands) {
            add(static_cast<int>(c.kind));
            if (c.kind == platform::DrawCommand::Kind::text) continue;
            add(c.dst);
            add(c.part);
            add(c.degrees);
            add(c.alpha);
            add(c.colour);
            for (int i = 0; i < c.point_count; ++i) {
                const platform::Point& p = list.points[static_cast<std::size_t>(c.first_point + i)];
                add(p.x);
                add(p.y);
            }
        }
    }
};

// FNV-1a over the frames composed from the lists in turn, each list without
// its texts (whose pixels are the font rasteriser's), from a black frame:
// equal natively and in the browser when the loops give the same pixels.
std::uint64_t frame_checksum(const std::vector<platform::DrawList>& lists, const platform::Target& target,
                             platform::BandPool& bands) {
    for (int y = 0; y < target.height; ++y) {
        std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch, target.width, platform::opaque_black);
    }
    std::uint64_t h = 14695981039346656037ull;
    platform::DrawList textless;
    for (const platform::DrawList& list : lists) {
        textless = list;
        std::erase_if(textless.commands,
                      [](const platform::DrawCommand& c) { return c.kind == platform::DrawCommand::Kind::text; });
        bands.compose(target, textless);
        for (int y = 0; y < target.height; ++y) {
            const platform::Pixel* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
            for (int x = 0; x < target.width; ++x) h = (h ^ row[x]) * 1099511628211ull;
        }
    }
    return h;
}

void time_drawing(Scene& scene, int repetitions) {
    platform::Screen::Impl& impl = scene.screen->internals();
    std::vector<platform::DrawList> lists(recorded_frames);
    Fingerprint print;
    std::size_t draws = 0;
    impl.set_compose(false);
    for (platform::DrawList& list : lists) {
        impl.recording = &list;
        scene.step();
        print.add(list);
        draws += list.commands.size();
    }
    impl.recording = nullptr;
    impl.set_compose(true);
    // laid out as the game's own frame, in the same memory
    platform::LargeBuffer<platform::Pixel> frame(static_cast<std::size_t>(platform::frame_pitch) * 768,
                                                 platform::opaque_black);
    const platform::Target target{frame.data(), 1024, 768, 0, 768, platform::frame_pitch};
    platform::BandPool bands(1);
    const std::uint64_t checksum = frame_checksum(lists, target, bands);
    std::vector<double> per_frame;
    for (int r = 0; r < repetitions; ++r) {
        for (const platform::DrawList& list : lists) bands.compose(target, list);
        const Clock::time_point t0 = Clock::now();
        for (int p = 0; p < passes; ++p) {
            for (const platform::DrawList& list : lists) bands.compose(target, list);
        }
        per_frame.push_back(ms_between(t0, Clock::now()) / (passes * recorded_frames));
    }
    std::printf("draw %s %.4f %zu %016llx %016llx\n", scene.setup.name().c_str(), median(per_frame),
                draws / recorded_frames, static_cast<unsigned long long>(print.h),
                static_cast<unsigned long long>(checksum));
    std::fflush(stdout);
}

void time_whole_frames(Scene& scene) {
    for (int i = 0; i < untimed_whole_frames; ++i) scene.step();
    std::vector<double> frames;
    frames.reserve(timed_whole_frames);
    for (int i = 0; i < timed_whole_frames; ++i) {
        const Clock::time_point t0 = Clock::now();
        scene.step();
        frames.push_back(ms_between(t0, Clock::now()));
    }
    std::printf("frame %s %.4f %.4f %d\n", scene.setup.name().c_str(), median(frames),
                *std::max_element(frames.begin(), frames.end()), timed_whole_frames);
    std::fflush(stdout);
}

}  // namespace
}  // namespace ombrast::bench

int main(int argc, char** argv) {
    using namespace ombrast::bench;
    const int repetitions = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000) : 7;
    for (const SceneSetup& setup : {SceneSetup{SceneKind::BossPhase, 3}, SceneSetup{SceneKind::EndlessWave, 50},
                                    SceneSetup{SceneKind::Rings, 10}}) {
        Scene scene = make_scene(setup, true);
        if (!scene.game) {
            std::fprintf(stderr, "%s: no headless screen\n", setup.name().c_str());
            return 1;
        }
        time_drawing(scene, repetitions);
        time_whole_frames(scene);
    }
    return 0;
}

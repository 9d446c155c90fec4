// The frame's cost taken apart, per heavy scene, side by side in one run:
// the game's whole headless frame (game_ms: playing and composing as it
// draws), the simulation alone (the same frame with composing switched off,
// in a twin of the scene that records nothing), our drawing of the frame's
// draw list, the same list through SDL's software renderer (sdl_ms: a
// texture per image with modulated alpha, the calls the game once made;
// sdl_alpha_ms: textures prepared per alpha, as a careful SDL user would;
// ours/sdl is against the faster of the two), the pixel floors (as many
// pixels blended by one loop over contiguous memory: floor_ms through a
// frame's size of memory, cached_floor_ms within one cache-resident row), heap
// allocations per frame, and the window's present (only where there is a
// display). Times are milliseconds per frame, taken warm as the game runs:
// each of them over a run of frames in a row whose first frames are not
// timed (see the loop); "/16.7" figures are ratios to a 60 Hz frame. The argument
// after the scene's name is the number of threads our drawing composes bands
// with: one, and the machine's cores up to four (OMBRAST_DRAW_THREADS forces
// the number).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "alloc_counter.hpp"
#include "platform/backend_choice.hpp"
#include "platform/drawing/bands.hpp"
#include "platform/facade/screen_internal.hpp"
#include "scenes.hpp"
#include "sdl_reference.hpp"
#include "weapons/particles.hpp"

namespace ombrast::bench {
namespace {

using Clock = std::chrono::steady_clock;
using platform::DrawCommand;
using platform::Pixel;

constexpr double frame_ms = 1000.0 / 60.0;
// Each measure's run of frames a loop: the first ones warm what the rest of
// the loop pushed out of the caches, the others are timed.
constexpr int untimed_frames = 2;
constexpr int timed_frames = 4;
constexpr int run_frames = untimed_frames + timed_frames;

double ms_since(Clock::time_point& t) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

// Pixels the list blends, each draw clipped to the screen.
long long blended_pixels(const platform::DrawList& list) {
    long long n = 0;
    for (const DrawCommand& c : list.commands) {
        if (c.kind != DrawCommand::Kind::blend && c.kind != DrawCommand::Kind::turned &&
            c.kind != DrawCommand::Kind::text) {
            continue;
        }
        const long long w = std::min(c.dst.x + c.dst.w, 1024) - std::max(c.dst.x, 0);
        const long long h = std::min(c.dst.y + c.dst.h, 768) - std::max(c.dst.y, 0);
        if (w > 0 && h > 0) n += w * h;
    }
    return n;
}

// A window for the present column, opened once; none without a display.
platform::Screen* window_screen() {
    static std::unique_ptr<platform::Screen> window = [] {
        std::unique_ptr<platform::Screen> w;
        if (const char* d = std::getenv("DISPLAY"); d == nullptr || *d == 0) return w;
        std::string error;
        w = platform::open_screen(platform::DisplayOptions{.headless = false, .windowed = true}, error);
        if (w) w->set_frame_rate(0);
        return w;
    }();
    return window.get();
}

// Source pixels for the floor: a spark's alpha pattern, repeated.
std::vector<Pixel> floor_source() {
    std::vector<Pixel> src(1024 * 768);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = (static_cast<Pixel>((i * 37) % 256) << 24) | 0x00c08040u;
    return src;
}

// The pixel floor: n pixels blended by one loop over contiguous memory,
// in runs of at most `window` pixels from the start of both buffers. The
// whole frame's size streams through memory as a frame does; one row
// (4 KB of source and 4 KB of frame) stays in the core's nearest cache, the
// floor no compositor of those pixels can beat.
void blend_floor(platform::LargeBuffer<Pixel>& frame, const std::vector<Pixel>& source, long long n,
                 std::size_t window) {
    const std::size_t longest = std::min(window, source.size());
    while (n > 0) {
        const int run = static_cast<int>(std::min<long long>(n, static_cast<long long>(longest)));
        platform::blend_row(frame.data(), source.data(), run, 255);
        n -= run;
    }
    benchmark::DoNotOptimize(frame.data());
}

constexpr std::size_t whole_frame_pixels = 1024 * 768;
constexpr std::size_t cached_row_pixels = 1024;

void scene_parts(benchmark::State& state, const SceneSetup& setup) {
    Scene scene = make_scene(setup, true);
    // The same scene again, played in step, times the simulation without the
    // benchmark's own recording of the draw list.
    Scene twin = make_scene(setup, true);
    // And once more as the game runs headless, composing every draw as it is
    // made: the whole frame.
    Scene whole = make_scene(setup, true);
    if (!scene.game || !twin.game || !whole.game) {
        state.SkipWithError("no headless screen");
        return;
    }
    twin.screen->internals().set_compose(false);
    platform::Screen::Impl& impl = scene.screen->internals();
    // The draw lists of one run of frames, in the order played.
    std::array<platform::DrawList, run_frames> lists;
    impl.set_compose(false);
    SdlReference reference;
    SdlReference per_alpha(SdlReference::Textures::per_alpha);
    // laid out as the game's own frame, in the same memory
    platform::LargeBuffer<Pixel> frame(static_cast<std::size_t>(platform::frame_pitch) * 768, platform::opaque_black);
    const platform::Target target{frame.data(), 1024, 768, 0, 768, platform::frame_pitch};
    const std::vector<Pixel> source = floor_source();
    platform::LargeBuffer<Pixel> floor_frame(frame.size(), platform::opaque_black);
    platform::Screen* window = window_screen();
    platform::BandPool bands(static_cast<int>(state.range(0)));

    double game = 0, sim = 0, ours = 0, sdl = 0, sdl_alpha = 0, floor = 0, cached_floor = 0, present = 0;
    for (platform::DrawList& list : lists) {
        impl.recording = &list;
        scene.step();  // the recorded list reaches its size: its growth is the benchmark's, not the game's
        list.commands.reserve(list.commands.size() * 2);
        list.points.reserve(list.points.size() * 2);
        bands.compose(target, list);  // as the game's screen has by now: the ring of kept turns allocated
    }
    twin.step();
    whole.step();
    if (std::getenv("OMBRAST_TRACE_ALLOCATIONS") != nullptr) trace_allocations(20);
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        const std::uint64_t a0 = allocations();
        // Every measure takes a run of frames in a row, as the game plays and
        // draws them, and does not time the run's first frames: they pay for
        // what the rest of this loop pushed out of the caches (after SDL's
        // replay our next frame takes twice as long, the one after a tenth
        // longer, then they settle). The turns kept for us are those of the
        // frames before, as in the game.
        for (int i = 0; i < untimed_frames; ++i) whole.step();
        Clock::time_point t = Clock::now();
        for (int i = 0; i < timed_frames; ++i) whole.step();
        game += ms_since(t);
        for (int i = 0; i < untimed_frames; ++i) twin.step();
        t = Clock::now();
        for (int i = 0; i < timed_frames; ++i) twin.step();
        sim += ms_since(t);
        for (platform::DrawList& list : lists) {
            list.clear();
            impl.recording = &list;
            scene.step();
        }
        // Each list's clear refills what the one before drew, and our frame
        // holds the last run's last list.
        for (int i = 0; i < untimed_frames; ++i) bands.compose(target, lists[static_cast<std::size_t>(i)]);
        t = Clock::now();
        for (int i = untimed_frames; i < run_frames; ++i) bands.compose(target, lists[static_cast<std::size_t>(i)]);
        ours += ms_since(t);
        allocs += allocations() - a0;
        trace_allocations(0);
        for (int i = 0; i < untimed_frames; ++i) reference.replay(lists[static_cast<std::size_t>(i)]);
        t = Clock::now();
        for (int i = untimed_frames; i < run_frames; ++i) reference.replay(lists[static_cast<std::size_t>(i)]);
        sdl += ms_since(t);
        for (int i = 0; i < untimed_frames; ++i) per_alpha.replay(lists[static_cast<std::size_t>(i)]);
        t = Clock::now();
        for (int i = untimed_frames; i < run_frames; ++i) per_alpha.replay(lists[static_cast<std::size_t>(i)]);
        sdl_alpha += ms_since(t);
        long long pixels = 0;
        for (int i = untimed_frames; i < run_frames; ++i) pixels += blended_pixels(lists[static_cast<std::size_t>(i)]);
        blend_floor(floor_frame, source, pixels / timed_frames, whole_frame_pixels);
        t = Clock::now();
        blend_floor(floor_frame, source, pixels, whole_frame_pixels);
        floor += ms_since(t);
        blend_floor(floor_frame, source, pixels / timed_frames, cached_row_pixels);
        t = Clock::now();
        blend_floor(floor_frame, source, pixels, cached_row_pixels);
        cached_floor += ms_since(t);
        if (window != nullptr) {
            std::copy(frame.begin(), frame.end(), window->internals().frame.begin());
            t = Clock::now();
            window->flip();
            present += ms_since(t);
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    const double frames = iterations * timed_frames;  // timed, per measure
    Game& g = *scene.game;
    state.counters["enemies"] = static_cast<double>(g.entities.count());
    state.counters["shots"] = static_cast<double>(g.shots.count());
    state.counters["sparks"] = static_cast<double>(g.particles.count());
    state.counters["threads"] = bands.threads();
    state.counters["sim_ms"] = sim / frames;
    state.counters["ours_ms"] = ours / frames;
    state.counters["sdl_ms"] = sdl / frames;
    state.counters["floor_ms"] = floor / frames;
    state.counters["sdl_alpha_ms"] = sdl_alpha / frames;
    state.counters["ours/sdl"] = ours / std::min(sdl, sdl_alpha);
    state.counters["ours/floor"] = floor > 0 ? ours / floor : 0;
    state.counters["cached_floor_ms"] = cached_floor / frames;
    state.counters["ours/cached"] = cached_floor > 0 ? ours / cached_floor : 0;
    state.counters["game_ms"] = game / frames;
    state.counters["frame/16.7"] = game / frames / frame_ms;
    // over every frame the three copies played, and our composing of the recorded ones
    state.counters["allocs/frame"] = static_cast<double>(allocs) / (iterations * 4 * run_frames);
    if (window != nullptr) {
        state.counters["present_ms"] = present / iterations;  // one present a loop
        state.counters["window/16.7"] = (game / frames + present / iterations) / frame_ms;
    }
}


// One thread (the game's default), then the machine's cores up to the most
// bands draw with, or OMBRAST_DRAW_THREADS where that forces a number.
void thread_args(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    const int cores = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1,
                                                            platform::max_draw_threads));
    const int many = std::getenv("OMBRAST_DRAW_THREADS") != nullptr ? platform::chosen_draw_threads() : cores;
    if (many > 1) b->Arg(many);
}

[[maybe_unused]] const bool registered = [] {
    for (const SceneSetup& setup : heavy_scenes()) {
        benchmark::RegisterBenchmark(("Scene/" + setup.name()).c_str(),
                                     [setup](benchmark::State& s) { scene_parts(s, setup); })
            ->Apply(thread_args)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace ombrast::bench

namespace ombrast::bench {
namespace {

// The particle step alone (move, draw call, fade) over the sparks of ten rings
// per frame, composing off: nanoseconds per particle.
void particle_step(benchmark::State& state) {
    Scene scene = make_scene({SceneKind::Rings, 10}, true);
    if (!scene.game) {
        state.SkipWithError("no headless screen");
        return;
    }
    scene.screen->internals().set_compose(false);
    Game& g = *scene.game;
    double ns = 0;
    double stepped = 0;
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) emit_ring_explosion(g, 150 + (i * 173) % 724, 120 + (i * 211) % 528);
        stepped += static_cast<double>(g.particles.count());
        const Clock::time_point t0 = Clock::now();
        update_particles(g);
        ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    state.counters["sparks"] = static_cast<double>(g.particles.count());
    state.counters["ns/particle"] = ns / stepped;
    state.counters["allocs/step"] = static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(particle_step)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrast::bench

namespace ombrast::bench {
namespace {

// One recorded frame of a scene composed again and again: our drawing alone,
// steadier than the per-frame figure above.
void compose_recorded(benchmark::State& state, const SceneSetup& setup) {
    Scene scene = make_scene(setup, true);
    if (!scene.game) {
        state.SkipWithError("no headless screen");
        return;
    }
    platform::DrawList list;
    scene.screen->internals().recording = &list;
    scene.step();
    scene.screen->internals().recording = nullptr;
    // laid out as the game's own frame, in the same memory
    platform::LargeBuffer<Pixel> frame(static_cast<std::size_t>(platform::frame_pitch) * 768, platform::opaque_black);
    const platform::Target target{frame.data(), 1024, 768, 0, 768, platform::frame_pitch};
    platform::BandPool bands(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bands.compose(target, list);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["threads"] = bands.threads();
    state.counters["draws"] = static_cast<double>(list.commands.size());
    state.counters["blended_px"] = static_cast<double>(blended_pixels(list));
}

[[maybe_unused]] const bool registered_compose = [] {
    for (const SceneSetup& setup : {SceneSetup{SceneKind::EndlessWave, 300}, SceneSetup{SceneKind::Rings, 10},
                                  SceneSetup{SceneKind::BossPhase, 3}, SceneSetup{SceneKind::Menu, 0}}) {
        benchmark::RegisterBenchmark(("Compose/" + setup.name()).c_str(),
                                     [setup](benchmark::State& s) { compose_recorded(s, setup); })
            ->Apply(thread_args)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace ombrast::bench

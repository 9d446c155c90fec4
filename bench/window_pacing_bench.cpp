// The window as the player feels it, paced to 60 frames per second: the
// interval between frames shown (median, p99, the longest, how many over
// 18 ms), the first playing frames of a fresh screen, the processor time
// the process takes while it runs (percent of one core), and the present
// alone (scaling and sending the picture to the display), unpaced. Skipped without a
// display. Full screen at the display's size with OMBRAST_BENCH_FULLSCREEN=1
// (under Xvfb the screen's size is xvfb-run's -s "-screen 0 WxHx24"); the run
// is OMBRAST_BENCH_FRAMES frames long (1800 unless set).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/facade/screen_internal.hpp"
#include "scenes.hpp"
#include "state/game.hpp"

#ifndef __EMSCRIPTEN__
#include <SDL.h>

#include "platform/sdl/window_display.hpp"
#endif

namespace ombrast::bench {
namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// How long this thread has waited for a core while it could run (ms),
// since it started: the kernel's run-queue delay, which a frame's own work
// does not cause (the core went to the X server or one of our own other
// threads). Zero where the kernel does not say.
double core_wait_ms() {
    std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (f == nullptr) return 0;
    unsigned long long on_core_ns = 0;
    unsigned long long waited_ns = 0;
    const bool read = std::fscanf(f, "%llu %llu", &on_core_ns, &waited_ns) == 2;
    std::fclose(f);
    return read ? static_cast<double>(waited_ns) / 1e6 : 0;
}

int run_frames() {
    const char* v = std::getenv("OMBRAST_BENCH_FRAMES");
    const int n = v != nullptr ? std::atoi(v) : 0;
    return n > 0 ? n : 1800;
}

bool has_display() {
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != 0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The intervals' median, p99, longest and how many are over 18 ms, as
// counters whose names start with prefix.
void report_intervals(benchmark::State& state, const std::vector<double>& intervals, const std::string& prefix = "") {
    state.counters[prefix + "median_ms"] = percentile(intervals, 0.5);
    state.counters[prefix + "p99_ms"] = percentile(intervals, 0.99);
    state.counters[prefix + "max_ms"] = percentile(intervals, 1.0);
    state.counters[prefix + "over_18ms"] = static_cast<double>(
        std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 18.0; }));
}

#ifndef __EMSCRIPTEN__
// The scene's window; null where its screen has none.
platform::sdl::WindowDisplay* window_display(Scene& scene) {
    return dynamic_cast<platform::sdl::WindowDisplay*>(scene.screen->internals().display.get());
}
#endif

// Without a window manager the window has the focus only once the server
// has mapped it, which a loaded machine may do after the scene asked for it:
// a game without the focus stands still, so it is asked again until it
// has it (for at most three seconds). False where it never came.
bool has_focus(Scene& scene) {
#ifndef __EMSCRIPTEN__
    platform::sdl::WindowDisplay* const display = window_display(scene);
    SDL_Window* window = display != nullptr ? display->window() : nullptr;
    for (int tries = 0; window != nullptr && !display->active() && tries < 30; ++tries) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_WarpMouseInWindow(window, w / 2, h / 2);  // where the focus follows the pointer
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        scene.screen->poll_devices();
    }
#endif
    return scene.screen->active();
}

// The scene in a window with the focus, warmed up; without a game (the
// benchmark skipped) where there is no display, no window or no focus.
Scene window_scene(benchmark::State& state, const SceneSetup& setup) {
    if (!has_display()) {
        state.SkipWithError("no display");
        return {};
    }
    Scene scene = make_scene(setup, false);
    if (!scene.game) {
        state.SkipWithError("no window");
        return scene;
    }
    if (!has_focus(scene)) {
        state.SkipWithError("the window never had the focus");
        return {};
    }
    return scene;
}

// How long after its deadline the window's last paced frame woke, in ms.
double wake_late_ms(Scene& scene) {
#ifndef __EMSCRIPTEN__
    if (platform::sdl::WindowDisplay* const display = window_display(scene)) {
        return static_cast<double>(display->last_wake_late_ns()) / 1e6;
    }
#endif
    return 0;
}

// The moments the X server reported the window's pictures copied (ns),
// since the last call; false where the window does not know them.
bool take_shown_ns(Scene& scene, std::vector<std::int64_t>& out) {
#ifndef __EMSCRIPTEN__
    if (platform::sdl::WindowDisplay* const display = window_display(scene)) {
        return display->take_shown_ns(out);
    }
#endif
    return false;
}

// The intervals between pictures on the screen, as the server reported them
// copied: a copy that waits or runs long shows here, whichever core ran it.
void report_shown(benchmark::State& state, const std::vector<std::int64_t>& shown) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < shown.size(); ++i) intervals.push_back(static_cast<double>(shown[i] - shown[i - 1]) / 1e6);
    report_intervals(state, intervals, "shown_");
    state.counters["shown"] = static_cast<double>(shown.size());
}

// paused: the scene's game is paused first (the frozen picture under its veil).
// woken_late counts the intervals over 18 ms whose frame woke from its sleep
// more than a millisecond after its deadline: the machine's wake-up, which
// bare_schedule shows alone, rather than the frame's own work. lost_core
// counts those whose frame waited more than a millisecond for a core while
// it could run: a picture handed over wakes the X server, which the kernel
// may put on the game's own core to copy it (at 4K for 2-4 ms), so the
// frame ends late although it was handed over at its deadline. Where the
// window's pictures go through images of its own, the shown_ counters are
// the same figures for the moments the server finished each copy.
void paced_intervals(benchmark::State& state, const SceneSetup& setup, bool paused) {
    Scene scene = window_scene(state, setup);
    if (!scene.game) return;
    if (paused) scene.game->paused = true;
    scene.screen->set_frame_rate(60);
    const int frames = run_frames();
    std::vector<double> intervals;
    intervals.reserve(static_cast<std::size_t>(frames));
    int woken_late = 0;
    int lost_core = 0;
    std::vector<std::int64_t> shown;
    shown.reserve(static_cast<std::size_t>(frames) + 16);
    bool knows_shown = false;
    for (auto _ : state) {
        intervals.clear();
        woken_late = 0;
        lost_core = 0;
        scene.step();  // the first paced frame starts the schedule
        shown.clear();
        knows_shown = take_shown_ns(scene, shown);
        shown.clear();
        const double cpu_before = cpu_seconds();
        const Clock::time_point start = Clock::now();
        Clock::time_point last = start;
        double waited = core_wait_ms();
        for (int i = 0; i < frames; ++i) {
            scene.step();
            const Clock::time_point now = Clock::now();
            const double waited_before = std::exchange(waited, core_wait_ms());
            intervals.push_back(ms_between(last, now));
            if (intervals.back() > 18.0 && wake_late_ms(scene) > 1.0) ++woken_late;
            if (intervals.back() > 18.0 && waited - waited_before > 1.0) ++lost_core;
            last = now;
        }
        const double wall = ms_between(start, last) / 1000.0;
        state.counters["cpu_pct"] = 100.0 * (cpu_seconds() - cpu_before) / wall;
        state.counters["fps"] = static_cast<double>(frames) / wall;
        if (knows_shown) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last copy reported
            take_shown_ns(scene, shown);
        }
    }
    report_intervals(state, intervals);
    state.counters["woken_late"] = woken_late;
    state.counters["lost_core"] = lost_core;
    if (knows_shown) report_shown(state, shown);
}

// The machine's own floor: the same 60 Hz schedule with nothing in it but an
// absolute sleep and the same short spin as the window's. On a shared,
// loaded machine its late wake-ups bound what any frame can do.
void bare_schedule(benchmark::State& state) {
    constexpr long long ns_per_s = 1'000'000'000;
    constexpr long long spin_ns = 200'000;
    const auto ns = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<long long>(t.tv_sec) * ns_per_s + t.tv_nsec;
    };
    const int frames = run_frames();
    std::vector<double> intervals;
    intervals.reserve(static_cast<std::size_t>(frames));
    for (auto _ : state) {
        const long long start = ns();
        long long last = start;
        for (int n = 1; n <= frames; ++n) {
            const long long due = start + n * ns_per_s / 60;
            const long long wake = due - spin_ns;
            const timespec t{static_cast<time_t>(wake / ns_per_s), static_cast<long>(wake % ns_per_s)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
            while (ns() < due) {
            }
            const long long now = ns();
            intervals.push_back(static_cast<double>(now - last) / 1e6);
            last = now;
        }
    }
    report_intervals(state, intervals);
}

// The window's own display with every present timed: the scaling and the
// copy to the X server, without the game, the composing or the pacing.
class TimedDisplay : public platform::Display {
public:
    explicit TimedDisplay(std::unique_ptr<platform::Display> inner) : inner_(std::move(inner)) {}
    std::vector<double> presents_ms;  // one a frame shown
    long long changed_cells = 0;      // over the frames shown with their changes

    void set_title(const std::string& title) override { inner_->set_title(title); }
    void set_icon(const std::string& png_path) override { inner_->set_icon(png_path); }
    void set_frame_rate(int fps) override { inner_->set_frame_rate(fps); }
    void show(const platform::Pixel* frame, int pitch) override {
        const Clock::time_point t = Clock::now();
        inner_->show(frame, pitch);
        presents_ms.push_back(ms_between(t, Clock::now()));
    }
    void show_changed(const platform::Pixel* frame, int pitch, const platform::CellRows& changed) override {
        const Clock::time_point t = Clock::now();
        inner_->show_changed(frame, pitch, changed);
        presents_ms.push_back(ms_between(t, Clock::now()));
        for (const std::uint64_t row : changed) changed_cells += std::popcount(row);
    }
    void show_unchanged(const platform::Pixel* frame, int pitch) override { inner_->show_unchanged(frame, pitch); }
    bool active() const override { return inner_->active(); }
    platform::InputFrame poll() override { return inner_->poll(); }
    bool close_requested() const override { return inner_->close_requested(); }
    void confine_pointer(bool confine) override { inner_->confine_pointer(confine); }
    void toggle_fullscreen() override { inner_->toggle_fullscreen(); }

private:
    std::unique_ptr<platform::Display> inner_;
};

// The present alone, unpaced, in the real window: median and p99 over the run.
void window_presents(benchmark::State& state, const SceneSetup& setup) {
    Scene scene = window_scene(state, setup);
    if (!scene.game) return;
    std::unique_ptr<platform::Display>& display = scene.screen->internals().display;
    auto timed = std::make_unique<TimedDisplay>(std::move(display));
    TimedDisplay& timing = *timed;
    display = std::move(timed);
    const int frames = std::min(run_frames(), 600);
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) scene.step();
    }
    state.counters["present_ms"] = percentile(timing.presents_ms, 0.5);
    state.counters["p99_ms"] = percentile(timing.presents_ms, 0.99);
    state.counters["presents"] = static_cast<double>(timing.presents_ms.size());
    // the part of the frame a present sends again, on average
    state.counters["changed_pct"] = 100.0 * static_cast<double>(timing.changed_cells) /
                                    (static_cast<double>(timing.presents_ms.size()) * 64 * platform::cell_rows);
}

// The first playing frames of a fresh screen: a frame that pays for memory
// first touched stands out against the median, and does so in its own time
// too (its time less what it waited for a core).
void first_frames(benchmark::State& state, const SceneSetup& setup) {
    if (!has_display()) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<double> times;
    std::vector<double> own_times;  // less what the frame waited for a core
    for (auto _ : state) {
        Scene scene = make_scene(setup, false, 0);
        if (!scene.game) {
            state.SkipWithError("no window");
            return;
        }
        if (!has_focus(scene)) {
            state.SkipWithError("the window never had the focus");
            return;
        }
        times.clear();
        own_times.clear();
        // At the game's pace, as a player's first frames come, but the wait
        // for each deadline is the benchmark's, so only a frame's own work
        // is timed: unpaced, the window's present would wait for the X
        // server's copy of the frame before, which a paced frame never does.
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 60; ++i) {
            const double waited = core_wait_ms();
            const Clock::time_point t = Clock::now();
            scene.step();
            times.push_back(ms_between(t, Clock::now()));
            own_times.push_back(times.back() - (core_wait_ms() - waited));
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * (i + 1)));
        }
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1.0);
    state.counters["max/median"] = percentile(times, 1.0) / std::max(percentile(times, 0.5), 1e-6);
    // The same for the frames' own time, where a frame that waited for a
    // core (the X server's copy put on the game's core) does not stand out.
    state.counters["own_max/median"] = percentile(own_times, 1.0) / std::max(percentile(own_times, 0.5), 1e-6);
}

// Each row plays once in real time: the window's schedule is the measure.
template <typename Run>
void register_once(const std::string& name, Run run) {
    benchmark::RegisterBenchmark(name.c_str(), run)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool registered = [] {
    for (const SceneSetup& setup : {SceneSetup{SceneKind::BossPhase, 3}, SceneSetup{SceneKind::EndlessWave, 50},
                                    SceneSetup{SceneKind::Menu, 0}}) {
        register_once("FrameIntervals/" + setup.name(), [setup](benchmark::State& s) { paced_intervals(s, setup, false); });
    }
    register_once("FrameIntervals/paused_boss_phase_3",
                  [](benchmark::State& s) { paced_intervals(s, SceneSetup{SceneKind::BossPhase, 3}, true); });
    register_once("FrameIntervals/bare_schedule", bare_schedule);
    for (const SceneSetup& setup : {SceneSetup{SceneKind::BossPhase, 3}, SceneSetup{SceneKind::EndlessWave, 50}}) {
        register_once("WindowPresent/" + setup.name(), [setup](benchmark::State& s) { window_presents(s, setup); });
        register_once("FirstFrames/" + setup.name(), [setup](benchmark::State& s) { first_frames(s, setup); });
    }
    return true;
}();

}  // namespace
}  // namespace ombrast::bench

// A heavy playing frame: many enemies, hostile shots and their sparks, run on the
// headless target with the game's own data.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_loop.hpp"
#include "app/sound_output.hpp"
#include "levels/waves.hpp"
#include "scenes.hpp"
#include "platform/sound/mixer.hpp"
#include "state/angles.hpp"
#include "state/game.hpp"

namespace ombrast {
namespace {

using Arena = bench::StartedGame;

Arena make_arena(int enemies, int shots) {
    Arena a = bench::start_game(platform::DisplayOptions{.headless = true, .windowed = false});
    if (!a.game) return a;
    Game& g = *a.game;
    g.game_state = GameState::Playing;
    enter_state(g);
    g.level = 1000;  // no wave check spawns while the arena is full
    for (int i = 0; i < enemies; ++i) {
        Entity& e = spawn_entity(g, EntityKind::Drohne, 50 + (i * 37) % 900, 50 + (i * 53) % 650);
        e.angle = i;
    }
    for (int i = 0; i < shots; ++i) {
        Shot& s = g.shots.add();
        s.kind = ShotKind::EBall;
        s.x = 512;
        s.y = 384;
        s.vx = 3 * sin_deg(i);
        s.vy = -3 * cos_deg(i);
        s.lifetime = 1 << 30;  // they never fade, so the frame stays heavy
        s.damage = 0;
    }
    return a;
}

void BM_PlayingFrame(benchmark::State& state) {
    Arena a = make_arena(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!a.game) {
        state.SkipWithError("no headless screen");
        return;
    }
    platform::InputFrame in;
    in.mouse_x = 5;
    in.mouse_y = 5;
    for (auto _ : state) {
        a.game->input.feed(in);
        run_frame(*a.game);
    }
    state.counters["particles"] = static_cast<double>(a.game->particles.count());
}
BENCHMARK(BM_PlayingFrame)->Args({30, 100})->Args({100, 500})->Unit(benchmark::kMillisecond);

// The same frame with the sound on: its events started in the mixer, 1/60 s
// mixed and written to a recording (the cost a sound card's queue would see).
void BM_PlayingFrameWithSound(benchmark::State& state) {
    Arena a = make_arena(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!a.game) {
        state.SkipWithError("no headless screen");
        return;
    }
    SoundOutput sound;
    std::string error;
    if (!sound.open(*a.game, SoundSettings{.device = false, .muted = false, .record_path = "/dev/null"}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::InputFrame in;
    in.mouse_x = 5;
    in.mouse_y = 5;
    std::int64_t events = 0;
    for (auto _ : state) {
        a.game->input.feed(in);
        run_frame(*a.game);
        sound.after_frame(*a.game, in);
        events += a.game->sounds.count();
    }
    state.counters["sounds_per_frame"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayingFrameWithSound)->Args({30, 100})->Args({100, 500})->Unit(benchmark::kMillisecond);

// The mixer alone with every voice busy: its share of a 16.7 ms frame.
void BM_MixFullFrame(benchmark::State& state) {
    // One second each: restarted together every 60 frames, so all stay busy.
    std::vector<platform::Effect> effects;
    for (int i = 0; i < platform::mixer_voices; ++i) {
        effects.push_back(
            platform::Effect{std::vector<std::int16_t>(44100, static_cast<std::int16_t>(i * 100)), 1.0f, 0});
    }
    platform::Mixer mixer(std::move(effects));
    int frame = 0;
    int busy = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) {
            for (int i = 0; i < platform::mixer_voices; ++i) mixer.start(i, i * 32, 1);
        }
        busy = std::max(busy, mixer.busy_voices());
        benchmark::DoNotOptimize(mixer.mix_frame().data());
    }
    state.counters["voices"] = busy;
}
BENCHMARK(BM_MixFullFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ombrast

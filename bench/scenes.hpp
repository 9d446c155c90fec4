#pragma once
// The heavy scenes of the game, built with the game's own functions: an
// endless wave of N, a boss phase, N ring explosions in every frame. Life is
// topped up every frame, so the scene lasts as long as the benchmark.

#include <memory>
#include <string>
#include <vector>

#include "platform/facade/screen.hpp"
#include "state/game.hpp"

namespace ombrast::bench {

enum class SceneKind { EndlessWave, BossPhase, Rings, Menu };

struct SceneSetup {
    SceneKind kind;
    int n;  // wave number, boss phase, rings per frame
    std::string name() const;
};

// A game on a screen of its own, started as the program starts it.
struct StartedGame {
    std::unique_ptr<platform::Screen> screen;
    std::unique_ptr<Game> game;
};

// Opens the screen, then the game with the game's own data and seed 7 and
// its start-up done; it saves no highscores. Empty game when the screen fails.
StartedGame start_game(const platform::DisplayOptions& options);

struct Scene {
    std::unique_ptr<platform::Screen> screen;
    std::unique_ptr<Game> game;
    SceneSetup setup{};
    // One playing frame: the scene's own additions, then the game's frame.
    void step();
    int live_objects() const;
};

// The menu and the heavy scenes every frame benchmark runs: endless waves
// 10, 50, 100 and 300, 5 and 10 rings per frame, boss phases 1, 3 and 5.
const std::vector<SceneSetup>& heavy_scenes();

// Opens the screen (headless or a window), starts the game and warms the scene
// up until its object counts are steady (warm_frames, when not negative, plays
// that many frames instead). Empty game when the screen fails. A window is
// full screen with OMBRAST_BENCH_FULLSCREEN=1, else 1024x768.
Scene make_scene(const SceneSetup& setup, bool headless, int warm_frames = -1);

}  // namespace ombrast::bench

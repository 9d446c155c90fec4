#include "scenes.hpp"
#include "platform/backend_choice.hpp"

#include <cstdlib>
#include <string>
#include <utility>

#include "app/main_loop.hpp"
#include "platform/facade/screen_internal.hpp"
#include "app/startup.hpp"
#include "levels/boss.hpp"
#include "levels/endless_waves.hpp"
#include "weapons/particles.hpp"

// The browser's build (the draw timing under Node) has no window to raise.
#ifndef __EMSCRIPTEN__
#include <SDL.h>

#include "platform/sdl/window_display.hpp"
#endif

namespace ombrast::bench {
namespace {

#ifndef OMBRAST_BENCH_DATA_DIR
#define OMBRAST_BENCH_DATA_DIR "Data"
#endif

// Long enough for trails to reach their full length (sparks live 43 frames)
// and for the shots of every enemy to fill the arena, so that the lists have
// reached their size. Composing is off meanwhile but for the last frames (it changes nothing in play).
constexpr int warm_up_frames = 600;
constexpr int composed_warm_up_frames = 60;  // the last ones: texts and sprites made ready
constexpr int boss_hp_max = 100;

void begin_playing(Game& g, int level) {
    g.game_state = GameState::Playing;
    run_frame(g);  // enters the state and plays one frame
    g.entities.clear();
    g.shots.clear();
    g.particles.clear();
    g.level = level;
    g.banner_level = level;  // no banner
}

}  // namespace

std::string SceneSetup::name() const {
    switch (kind) {
        case SceneKind::EndlessWave: return "endless_wave_" + std::to_string(n);
        case SceneKind::BossPhase: return "boss_phase_" + std::to_string(n);
        case SceneKind::Rings: return std::to_string(n) + "_rings_per_frame";
        case SceneKind::Menu: return "menu";
    }
    return "?";
}

void Scene::step() {
    Game& g = *game;
    platform::InputFrame in;
    in.mouse_x = 700;
    in.mouse_y = 600;
    g.input.feed(in);
    if (g.game_state == GameState::Playing) {
        g.life = 100;
        if (setup.kind == SceneKind::Rings) {
            for (int i = 0; i < setup.n; ++i) emit_ring_explosion(g, 150 + (i * 173) % 724, 120 + (i * 211) % 528);
        }
        if (setup.kind == SceneKind::BossPhase) {
            g.boss_hp = boss_hp_max * (6 - setup.n) / 5 - 1;  // inside the phase's band
        }
    }
    run_frame(g);
}

int Scene::live_objects() const {
    return static_cast<int>(game->entities.count() + game->shots.count() + game->particles.count());
}

const std::vector<SceneSetup>& heavy_scenes() {
    static const std::vector<SceneSetup> setups{
        {SceneKind::Menu, 0},          {SceneKind::EndlessWave, 10}, {SceneKind::EndlessWave, 50},
        {SceneKind::EndlessWave, 100}, {SceneKind::EndlessWave, 300}, {SceneKind::Rings, 5},
        {SceneKind::Rings, 10},        {SceneKind::BossPhase, 1},    {SceneKind::BossPhase, 3},
        {SceneKind::BossPhase, 5},
    };
    return setups;
}

StartedGame start_game(const platform::DisplayOptions& options) {
    std::string error;
    StartedGame started;
    started.screen = platform::open_screen(options, error);
    if (!started.screen) return started;
    started.game = std::make_unique<Game>(*started.screen, platform::Files(OMBRAST_BENCH_DATA_DIR), 7);
    started.game->save_highscores = false;
    startup(*started.game);
    return started;
}

Scene make_scene(const SceneSetup& setup, bool headless, int warm_frames) {
    Scene s;
    s.setup = setup;
    const char* full = std::getenv("OMBRAST_BENCH_FULLSCREEN");
    const bool windowed = full == nullptr || std::string(full) != "1";
    StartedGame started = start_game(platform::DisplayOptions{.headless = headless, .windowed = windowed});
    if (!started.game) return s;
    s.screen = std::move(started.screen);
    s.game = std::move(started.game);
    Game& g = *s.game;
    s.screen->set_frame_rate(0);  // never paced: the benchmark times the work
#ifndef __EMSCRIPTEN__
    if (!headless) {
        // Without a window manager nobody gives the window the focus, and a
        // game without focus only flips.
        auto* display = dynamic_cast<platform::sdl::WindowDisplay*>(s.screen->internals().display.get());
        if (SDL_Window* w = display != nullptr ? display->window() : nullptr) {
            SDL_RaiseWindow(w);
            SDL_SetWindowInputFocus(w);
        }
        for (int i = 0; i < 10; ++i) s.screen->poll_devices();
    }
#endif
    switch (setup.kind) {
        case SceneKind::EndlessWave:
            begin_playing(g, setup.n);
            g.endless_mode = 1;
            spawn_endless_wave(g);  // n + 1 enemies
            g.level = 1 << 20;      // far away, so the wave check never reaches it
            g.banner_level = g.level;
            break;
        case SceneKind::BossPhase:
            begin_playing(g, 30);
            activate_boss(g);
            g.boss_y = 384;
            g.boss_phase = setup.n;
            break;
        case SceneKind::Rings:
            begin_playing(g, 1 << 20);
            g.boss_active = 2;  // holds the wave check off without a boss to draw
            break;
        case SceneKind::Menu:
            break;
    }
    if (warm_frames >= 0) {
        for (int i = 0; i < warm_frames; ++i) s.step();
        return s;
    }
    s.screen->internals().set_compose(false);
    for (int i = 0; i < warm_up_frames; ++i) {
        if (i == warm_up_frames - composed_warm_up_frames) s.screen->internals().set_compose(true);
        s.step();
    }
    return s;
}

}  // namespace ombrast::bench

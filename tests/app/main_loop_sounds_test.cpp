// Every audible event of the game, as the frame it is heard in: a small scene
// per row is played frame by frame through the main loop, and the sound must be
// in the list of exactly that frame and of no frame before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "screens/menu.hpp"
#include "test_support.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

constexpr int scan_a = 30;

struct Press {
    int mouse_x = 100, mouse_y = 100;
    bool left = false;
    int key = 0;  // a scan code held down, 0: none
};

struct SoundCase {
    const char* name;
    Sound sound;
    int frame;                              // 0-based frame of the main loop it is heard in
    std::function<void(Game&)> scene;       // after start-up, with the game state entered
    std::function<Press(int frame)> input;  // the devices in each frame
    GameState state = GameState::Playing;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

Press still(int) { return {}; }

// The pointer on a menu tile, the button down from frame 2 on.
Press click_tile_from_frame_2(int tile, int f) {
    const Box box = tile_box(tile);
    return Press{box.x + 50, box.y + 50, f >= 2, 0};
}
Press left_from(int frame, int f) { return Press{100, 100, f >= frame, 0}; }

// A playing game with nothing in it and no banner due: the scene adds what it needs.
void empty_arena(Game& game) {
    game.level = 5;
    game.banner_level = game.level;
}

// A disc far from everything keeps the wave check from spawning.
void calm_arena(Game& game) {
    empty_arena(game);
    testing::spawn_ready(game, EntityKind::Scheibe, 900, 700);
}

// An energy ball already flying right at 10 pixels per frame.
Shot& flying_ball(Game& game, double x0, double y) {
    Shot& s = game.shots.add();
    s.kind = ShotKind::EnergyBall;
    s.friendly = 1;
    s.active = 1;
    s.x = x0;
    s.y = y;
    s.vx = 10;
    return s;
}

Entity& target(Game& game, EntityKind kind, int hits_before) {
    calm_arena(game);
    Entity& e = testing::spawn_ready(game, kind, 360, 300);
    e.hits = hits_before;
    e.target_x = 360;  // battlebots stand where they are
    e.target_y = 300;
    // 3 pixels short of touching after frame 0's move, 7 inside after frame 1's.
    flying_ball(game, 360 - traits(kind).radius - 20, 300);
    return e;
}

void boss_at_rest(Game& game, int phase, int hp) {
    empty_arena(game);
    game.boss_active = 1;
    game.boss_hp_max = 100;
    game.boss_hp = hp;
    game.boss_x = 512;
    game.boss_y = 384;
    game.boss_phase = phase;
    game.boss_attack_timer = 50;  // no attack of its own soon
}

// A hostile shot coming down onto the player at (100, 100), hitting in frame 1.
void shot_at_player(Game& game) {
    calm_arena(game);
    Shot& s = game.shots.add();
    s.kind = ShotKind::EBall;
    s.x = 100;
    s.y = 100 - 32 - 15;
    s.vy = 10;
    s.damage = 5;
}

Entity& shooter(Game& game, EntityKind kind, int cooldown) {
    calm_arena(game);
    Entity& e = testing::spawn_ready(game, kind, 600, 600);
    e.cooldown = cooldown;
    e.aggressive = 1;
    e.radius = 30;
    e.target_x = 600;
    e.target_y = 600;
    return e;
}

const SoundCase cases[] = {
    {"BallCreatedWhenTheButtonGoesDown", Sound::BallCreate, 2, calm_arena, [](int f) { return left_from(2, f); }},
    {"BallReleasedWhenTheButtonGoesUp", Sound::BallRelease, 4, calm_arena,
     [](int f) { return Press{100, 100, f < 4, 0}; }},
    {"StrikeWhenABallHitsAnEnemy", Sound::BallStrike, 1,
     [](Game& g) { target(g, EntityKind::MGBot, 0); }, still},
    {"PopWhenADiscIsDestroyed", Sound::Pop, 1, [](Game& g) { target(g, EntityKind::Scheibe, 0); }, still},
    {"RingExplosionWhenTheDiscReacts", Sound::RingExplosion, 2, [](Game& g) { target(g, EntityKind::Scheibe, 0); },
     still},
    {"PopWhenADroneIsDestroyed", Sound::Pop, 1, [](Game& g) { target(g, EntityKind::Drohne, 2); }, still},
    {"BangWhenAMachineGunBotIsDestroyed", Sound::Bang, 1, [](Game& g) { target(g, EntityKind::MGBot, 4); }, still},
    {"ShieldBlockOnABattlebot", Sound::ShieldBlock, 1, [](Game& g) { target(g, EntityKind::Battlebot, 0); }, still},
    {"EnemyBallFiredByADrone", Sound::EnemyBall, 3, [](Game& g) { shooter(g, EntityKind::Drohne, 3); }, still},
    {"LaserFiredByAMachineGunBot", Sound::Laser, 2, [](Game& g) { shooter(g, EntityKind::MGBot, 2); }, still},
    {"GreenBallFiredByABeamer", Sound::GreenBall, 2, [](Game& g) { shooter(g, EntityKind::Beamer, 2); }, still},
    {"MissileLaunchedByADouble", Sound::Missile, 2, [](Game& g) { shooter(g, EntityKind::Double, 2); }, still},
    {"PlayerHit", Sound::PlayerHit, 1, shot_at_player, still},
    {"GameOverWhenLifeFallsBelowZero", Sound::GameOver, 1,
     [](Game& g) {
         shot_at_player(g);
         g.life = 0;
     },
     still},
    {"NewWaveBanner", Sound::WaveBanner, 0,
     [](Game& g) {
         g.level = 3;
         g.banner_level = 3;
     },
     still},
    {"BossArrives", Sound::BossArrive, 0,
     [](Game& g) {
         g.level = last_scripted_wave;
         g.banner_level = g.level;
     },
     still},
    {"BossShotInRapidFire", Sound::BossShot, 2,
     [](Game& g) {
         boss_at_rest(g, 1, 100);
         g.boss_attack_timer = 2;
     },
     still},
    {"BossRing", Sound::BossRing, 2,
     [](Game& g) {
         boss_at_rest(g, 4, 30);
         g.boss_attack_timer = 2;
     },
     still},
    {"BossPhaseChangeAfterTheHitThatPassesAFifth", Sound::BossPhase, 2,
     [](Game& g) {
         boss_at_rest(g, 1, 80);
         flying_ball(g, 512 - 37 - 13, 384);  // strikes in frame 1
     },
     still},
    {"BossDeathAfterTheLastHit", Sound::BossDeath, 2,
     [](Game& g) {
         boss_at_rest(g, 5, 1);
         flying_ball(g, 512 - 37 - 13, 384);  // strikes in frame 1
     },
     still},
    {"WonWhenTheDeadBossIsGone", Sound::Won, 2,
     [](Game& g) {
         boss_at_rest(g, 5, 0);
         g.boss_death_frames = 179;
         g.level = last_scripted_wave + 1;
         g.banner_level = g.level;
     },
     still},
    {"ScreenshotOnF12", Sound::Screenshot, 2, calm_arena,
     [](int f) { return Press{100, 100, false, f < 2 ? platform::scan::f12 : 0}; }},
    {"MenuTileSelected", Sound::MenuSelect, 2, [](Game&) {},
     [](int f) { return click_tile_from_frame_2(5, f); },
     GameState::Menu},
    {"GameStartedFromTheSelectedTile", Sound::GameStart, 2, [](Game& g) { g.menu_tile = 1; },
     [](int f) { return click_tile_from_frame_2(1, f); },
     GameState::Menu},
    {"KeyTypedWhileNaming", Sound::KeyTyped, 2, [](Game&) {},
     [](int f) { return Press{100, 100, false, f >= 2 ? scan_a : 0}; }, GameState::Highscores},
};

class SoundEventTable : public ::testing::TestWithParam<SoundCase> {
protected:
    SoundEventTable() : dir_(testing::make_temp_dir("sounds")) {
        // The key maps for typing, a Screens folder for the shutter; no images needed.
        for (const char* f : {"Key.txt", "KeyS.txt"}) {
            fs::copy_file(testing::generated_data_dir() / f, dir_ / f);
        }
        fs::create_directory(dir_ / "Screens");
    }
    ~SoundEventTable() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(SoundEventTable, HeardInExactlyTheFrameItHappens) {
    const SoundCase& c = GetParam();
    testing::HeadlessGame headless(dir_);
    Game& game = *headless;
    startup(game);
    // Entered as the main loop would; a highscore is named after a game that scored.
    game.prev_game_state = GameState::Playing;
    game.score = 100;
    game.game_state = c.state;
    enter_state(game);
    c.scene(game);
    for (int f = 0; f <= c.frame; ++f) {
        const Press p = c.input(f);
        platform::InputFrame in;
        in.mouse_x = p.mouse_x;
        in.mouse_y = p.mouse_y;
        in.buttons = p.left ? platform::button_left : 0;
        if (p.key != 0) in.keys.set(static_cast<std::size_t>(p.key));
        game.input.feed(in);
        run_frame(game);
        if (f < c.frame) {
            ASSERT_EQ(game.sounds.times(c.sound), 0) << sound_name(c.sound) << " already in frame " << f;
        }
    }
    EXPECT_GE(game.sounds.times(c.sound), 1) << sound_name(c.sound) << " not in frame " << c.frame;
}

INSTANTIATE_TEST_SUITE_P(Events, SoundEventTable, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ombrast

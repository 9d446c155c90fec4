#pragma once
// All state of one running game. Nothing in the game lives outside this struct,
// so a test can build as many independent games as it likes. Members carry the
// names the rest of the code uses for them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/files.hpp"
#include "platform/base/input.hpp"
#include "platform/base/po_catalogue.hpp"
#include "platform/base/random.hpp"
#include "platform/base/record_array.hpp"
#include "platform/base/record_list.hpp"
#include "platform/facade/screen.hpp"
#include "state/entity.hpp"
#include "state/highscore_entry.hpp"
#include "state/key_entry.hpp"
#include "state/particle.hpp"
#include "state/settings.hpp"
#include "state/shot.hpp"
#include "state/sound_events.hpp"

namespace ombrast {

using platform::Color;

enum class GameState : int { Menu = 0, Playing = 1, Highscores = 2, Controls = 3, Options = 4 };

struct Game {
    Game(platform::Screen& screen_, platform::Files files_, std::uint64_t seed)
        : screen(screen_), files(std::move(files_)), player_files(files), rng(seed) {}

    // Services
    platform::Screen& screen;
    platform::Files files;   // rooted at the data directory after start-up
    platform::Files player_files;  // highscores, screenshots, own key maps: the data directory or the player's
    std::string player_files_problem;  // why nothing of the player's can be saved; empty: it can
    platform::Random rng;    // the one generator behind every random draw
    platform::Input input;

    int random_int(int n) { return rng.random_int(n); }

    // How the player set the game up; none of it changes a simulated frame.
    Settings settings;
    Language language = Language::German;  // what the texts are shown in
    platform::PoCatalogue english;         // German text -> English, read when English is chosen
    KeyLayout key_layout = KeyLayout::Qwertz;  // the keyboard names are typed on
    // What the system says, for the settings left at "as the system"; a
    // script's recorded layout stands in for the system's in a scripted run.
    std::optional<Language> system_language;
    KeyLayout system_layout = KeyLayout::Qwertz;
    bool save_settings = true;             // false in a replay or a test: nothing is written

    // Main loop
    GameState game_state = GameState::Menu;
    GameState prev_game_state = GameState::Menu;
    GameState running_state = GameState::Menu;  // the state whose frame loop runs
    bool state_entered = false;                 // entry actions of running_state done
    bool quit = false;                          // Esc or "Beenden" in the menu

    // A running game
    int level = 0;          // number of the next wave to spawn
    int endless_mode = 0;   // 1: random waves
    int life = 0;           // the game is lost below 0
    std::int64_t score = 0;
    Shot* held_ball = nullptr;  // the energy ball being held, or none
    int mouse_button_frames = 0;  // frames the left button has been down while playing
    bool paused = false;          // P stopped the running game; P again goes on
    bool frozen_picture = false;  // the arena picture for the pause look was taken

    // Menu
    int menu_tile = 0;            // selected tile 0..30
    int menu_button_frames = 0;   // frames the left button has been down in the menu
    int menu_focus = -1;          // keyboard/pad focus: -1 none, 0..30 a tile, 31.. a button

    // Options screen
    int options_row = 0;          // the row the keys and the pad change

    // HUD
    int banner_level = 0;   // level whose banner last finished
    int banner_frame = 0;   // 0..100, frame of the running banner

    // Hand-over to the highscore screen
    std::string result_title;      // Windows-1252
    Color result_title_color = 0;

    // Boss
    int boss_active = 0;
    int boss_hp = 0;
    int boss_hp_max = 0;
    int boss_x = 0, boss_y = 0;
    int boss_phase = 0;
    int boss_angle = 0;
    int boss_attack_timer = 0;
    int boss_death_frames = 0;

    // Spawning: the head of the snake being spawned
    Entity* linked_entity = nullptr;

    // The three object lists; sparks only ever join at the end, so theirs
    // is an array in the same order
    platform::RecordList<Entity> entities;
    platform::RecordList<Shot> shots;
    platform::RecordArray<Particle> particles;

    // Keyboard text input, indexed by scan code 1..255
    std::array<KeyEntry, platform::key_count> key_table{};

    // Highscore screen
    std::array<HighscoreEntry, highscore_rows + 1> highscores{};
    int blink_frames = 0;
    int pad_letter = -1;  // the chosen letter of the row for a name typed by pad; -1: no row
    bool save_highscores = true;  // false while a replay plays: the table is not written
    bool tell_screenshots = true;  // the saved picture's path on stdout
    std::string finished_run;      // file in Replays/ of the game that just ended, for its pending row

    // Resting on the menu: after a long stretch without input a demo shows, and
    // what is pressed to end it never reaches the game
    int menu_idle_frames = 0;               // menu frames in a row with the devices untouched
    platform::InputFrame rest_previous;     // the devices as the last pass saw them
    platform::InputFrame rest_swallowed;    // buttons and keys that ended a rest, hidden until let go

    // Watching the run behind a row of the table
    int watch_row = -1;   // the row being watched, -1 for none
    int watch_speed = 1;  // frames of the run per frame: 1, 2 or 4

    // Screenshots
    // False while a replay plays, unless asked for, and for a run re-played
    // beside the game or checked: F12 then does nothing.
    bool save_screenshots = true;
    std::int64_t next_screenshot = -1;  // the number the next shot tries; -1: not looked for yet

    // What was heard this frame; emptied when a frame starts, played after it
    SoundEvents sounds;
};

}  // namespace ombrast

/*
 * Plays a kept run on the player's screen in a second Game, which shares the screen and files but
 * has its own state. Each call of frame feeds scripted input to run_pass, gathers the sounds and
 * draws the label on top; Session flips the screen afterwards. Once the recorded frames are used
 * up, later calls show the last picture again.
 */
#include "app/watch.hpp"

#include "app/main_loop.hpp"
#include "app/startup.hpp"
#include "state/assets.hpp"

namespace ombrast {
namespace {

constexpr Color label_colour = 0xffffff;
constexpr Color keys_colour = 0xaaaaaa;
constexpr int bottom_margin = 6;   // pixels below the lower line
constexpr int line_gap = 4;        // pixels between the two lines
constexpr int demo_label_top = 10;

// The literal is split after \xFC because a hex escape would otherwise take the following "c" as
// another digit.
const char* const keys_line = "Esc: zur\xFC" "ck \xB7 Leertaste: schneller";

// A line centred at y in the current font.
void centred(Game& game, int y, const std::string& text, Color colour) {
    game.screen.draw_text(platform::screen_width / 2 - game.screen.text_width(text) / 2, y, text, colour);
}

}  // namespace

// Needs a load without fault, since header and script are dereferenced unchecked;
// Session::open_watch tests that first.
Watch::Watch(Game& player, const KeptRunLoad& run, Kind kind, const std::string& name, std::int64_t score)
    : game_(std::make_unique<Game>(player.screen, player.files, run.header->seed)),
      script_(*run.script),
      player_(script_),
      frames_(run.header->frames),
      kind_(kind),
      title_(kind == Kind::Demo ? "Demo" : "Wiederholung \xB7 " + name + " \xB7 " + std::to_string(score)) {
    game_->player_files = player.player_files;
    game_->save_highscores = false;
    game_->save_screenshots = false;
    start_state(*game_);
}

void Watch::frame(int speed) {
    heard_.clear();
    // Read before the loop, so the call that plays the last frame still shows its own picture.
    const bool held = ended_;  // nothing left to play: the last picture again
    int steps = speed;
    // Passes that end outside Playing are not counted, so the recorded menu clicks run through
    // within one call. At speed 4, three menu passes and four playing ones use up seven script
    // frames.
    while (!ended_ && (steps > 0 || game_->running_state != GameState::Playing)) {
        platform::InputFrame input = player_.input_at(frame_);
        const bool quit = run_pass(*game_, input) == FrameResult::Quit;
        ++frame_;
        if (game_->running_state == GameState::Playing) --steps;
        // Only a row's run is heard; for a demo heard_ stays empty.
        if (kind_ == Kind::Row) {
            for (const SoundEvent& e : game_->sounds) {
                for (int i = 0; i < e.times; ++i) heard_.add(e.sound, e.x);
            }
        }
        if (quit || frame_ >= frames_) {
            ended_ = true;
            // Grabbed before the label is drawn, so that a held picture can carry a label with the
            // current speed.
            game_->screen.sprite_grab(sprite::watched_end, 0, 0, platform::screen_width, platform::screen_height);
        }
    }
    if (held) {
        game_->screen.clear(0);
        game_->screen.sprite_draw(sprite::watched_end, 0, 0);
    }
    draw_label(speed);
}

void Watch::draw_label(int speed) {
    auto& screen = game_->screen;
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    if (kind_ == Kind::Demo) {
        screen.draw_font(font::help);
        centred(*game_, demo_label_top, title_, label_colour);
    } else {
        screen.draw_font(font::guidance);
        const int height = screen.text_height(keys_line);
        // Laid out from the bottom up: with a text height of 20, the keys line starts 26 pixels
        // above the lower edge and the title 50.
        const int keys_top = platform::screen_height - bottom_margin - height;
        centred(*game_, keys_top - line_gap - height, title_, label_colour);
        centred(*game_, keys_top, std::string(keys_line) + "  \xD7" + std::to_string(speed), keys_colour);
    }
    screen.draw_end();
}

void draw_refused_run(Game& player, const std::string& why) {
    auto& screen = player.screen;
    screen.clear(0);
    screen.draw_begin(platform::target_screen);
    screen.draw_mode(platform::mode_transparent_text);
    screen.draw_font(font::button);
    centred(player, platform::screen_height / 2 - 40, why, label_colour);
    screen.draw_font(font::guidance);
    centred(player, platform::screen_height / 2 + 10, "Esc: zur\xFC" "ck", keys_colour);
    screen.draw_end();
}

}  // namespace ombrast

#include "app/run_recorder.hpp"

#include <cstdio>

#include "app/input_script.hpp"

namespace ombrast {
namespace {

// Everything that plays: where the two games must stand alike after every frame.
std::string course_difference(const Game& a, const Game& b) {
    if (a.game_state != b.game_state) return "the game state";
    if (a.score != b.score) return "the score";
    if (a.life != b.life) return "the life";
    if (a.level != b.level || a.endless_mode != b.endless_mode) return "the level";
    if (a.boss_active != b.boss_active || a.boss_hp != b.boss_hp) return "the boss";
    if (a.entities.count() != b.entities.count()) return "the enemies";
    if (a.shots.count() != b.shots.count()) return "the shots";
    if (a.particles.count() != b.particles.count()) return "the sparks";
    if ((a.held_ball == nullptr) != (b.held_ball == nullptr)) return "the held ball";
    if (a.paused != b.paused) return "the pause";
    if (a.rng.state() != b.rng.state()) return "the random numbers";
    return {};
}

}  // namespace

RunRecorder::RunRecorder(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

RunRecorder::~RunRecorder() = default;

void RunRecorder::after_pass(const Game& game, const platform::InputFrame& fed) {
    if (!replay_) {
        // The second click on a tile: the next pass is the game's first frame.
        if (game.running_state == GameState::Menu && game.game_state == GameState::Playing) start(game, fed);
        return;
    }
    if (!game.screen.active()) return;  // the player's frame stood still: nothing to replay
    platform::InputFrame input = fed;
    if (hide_left_) input.buttons = static_cast<std::uint8_t>(input.buttons & ~platform::button_left);
    feed(input);
    if (game.mouse_button_frames == 0) hide_left_ = false;  // let go: from now on both counters agree
    if (parted_.empty()) {
        const std::string what = course_difference(game, replay_->game());
        if (!what.empty()) parted_ = what + " differs in frame " + std::to_string(replay_->frame() - 1);
    }
    if (game.game_state == GameState::Menu) {
        replay_.reset();  // left with Esc: no end of a game, nothing is kept
    } else if (game.game_state == GameState::Highscores) {
        finish(game);
    }
}

std::optional<KeptRun> RunRecorder::take_finished() {
    std::optional<KeptRun> run = std::move(finished_);
    finished_.reset();
    return run;
}

void RunRecorder::start(const Game& game, const platform::InputFrame& click) {
    header_ = KeptRunHeader{};
    header_.tile = game.menu_tile;
    header_.seed = seed_for_state(game.rng.state());
    script_ = "seed " + std::to_string(header_.seed) + "\n";
    last_written_ = platform::InputFrame{};
    digester_ = TraceDigester{};
    hide_left_ = game.mouse_button_frames > 0;
    parted_.clear();
    replay_ = std::make_unique<HeadlessRun>(data_dir_, header_.seed, Screenshots::Skipped, Images::Skipped);

    // A fresh menu has the endless tile selected: one click starts it, any
    // other tile takes a click to select it and one to start it.
    platform::InputFrame up = click;
    up.buttons = static_cast<std::uint8_t>(up.buttons & ~platform::button_left);
    const int clicks = game.menu_tile == 0 ? 1 : 2;
    for (int i = 0; i < clicks; ++i) {
        feed(up);
        feed(click);
    }
    const Game& second = replay_->game();
    if (second.game_state != GameState::Playing || second.menu_tile != game.menu_tile) {
        parted_ = "the tile was not started";
    } else if (second.rng.state() != game.rng.state()) {
        parted_ = "the random numbers differ at the start";
    }
}

void RunRecorder::feed(platform::InputFrame input) {
    if (input != last_written_) {
        append_script_line(script_, replay_->frame(), input);
        script_ += '\n';
        last_written_ = input;
    }
    if (!replay_->step(input)) {
        if (parted_.empty()) parted_ = "the replay quit";
        return;
    }
    digester_.add_frame(replay_->trace_line());
}

void RunRecorder::finish(const Game& game) {
    if (!parted_.empty()) {
        std::fprintf(stderr, "ombrast: the game's run was not kept: its replay parted from it (%s)\n",
                     parted_.c_str());
        replay_.reset();
        return;
    }
    header_.frames = replay_->frame();
    header_.score = game.score;
    header_.won = game.result_title == "Gewonnen";
    header_.digest = digester_.finish();
    finished_ = KeptRun{header_, script_};
    replay_.reset();
}

}  // namespace ombrast

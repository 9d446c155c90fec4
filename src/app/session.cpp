#include "app/session.hpp"

#include <cstdio>
#include <ctime>

#include "app/kept_run.hpp"
#include "app/replay_files.hpp"
#include "screens/menu.hpp"
#include "screens/run_index.hpp"

namespace ombrast {
namespace {

constexpr const char* shipped_demo = "Demo.rec";  // in the game's data, played while the table has no run

void say(const std::string& line) { std::fprintf(stderr, "ombrast: %s\n", line.c_str()); }

std::string replay_path(const Game& game, const std::string& file) {
    return game.player_files.resolve(std::string(replays_dir) + "/" + file).string();
}

}  // namespace

Session::Session(Game& game, bool keep_runs) : game_(game) {
    if (keep_runs) recorder_.emplace(game.files.root());
}

FrameResult Session::step(platform::InputFrame& input) {
    watched_sounds_.clear();
    const FrameResult result = run_pass(game_, input);
    if (result == FrameResult::Quit) return result;
    if (recorder_) {
        recorder_->after_pass(game_, fed_input(game_, input));
        keep_finished_run();
        name_finished_run();
    }
    if (game_.running_state == GameState::Highscores && game_.watch_row >= 0) {
        show_row_run();
    } else if (watched_row_ >= 0) {
        watch_.reset();  // Esc: back to the table
        watched_row_ = -1;
    }
    if (demo_due(game_)) {
        show_demo();
    } else if (watching_demo_) {
        watch_.reset();  // the first input ends the demo
        watching_demo_ = false;
        demo_missing_ = false;
    }
    game_.screen.flip();
    return result;
}

void Session::keep_finished_run() {
    std::optional<KeptRun> run = recorder_->take_finished();
    if (!run) return;
    std::string error;
    const std::string name = run_file_name(std::time(nullptr), run->header.tile, run->header.score);
    const std::string file = write_new_run(game_.player_files, name, run->text(), error);
    if (file.empty()) {
        say("the game's run was not kept: " + error);
        return;
    }
    game_.finished_run = file;  // the table's pending row takes it when it opens
    prune_runs(game_.player_files);
}

// Leaving the table after a game: the name typed into its row goes into the run.
void Session::name_finished_run() {
    if (game_.finished_run.empty() || game_.running_state != GameState::Highscores ||
        game_.game_state != GameState::Menu) {
        return;
    }
    for (int i = 0; i < highscore_rows; ++i) {
        const HighscoreEntry& entry = game_.highscores[static_cast<std::size_t>(i)];
        if (entry.naming == 1 && entry.run == game_.finished_run && !entry.name.empty()) {
            name_run(game_.player_files, entry.run, entry.name);
        }
    }
    game_.finished_run.clear();
    prune_runs(game_.player_files);  // the table's index has just been written
}

std::unique_ptr<Watch> Session::open_watch(const std::string& path, Watch::Kind kind, const std::string& name,
                                           std::int64_t score, std::string& refusal) {
    const KeptRunLoad run = load_kept_run(path);
    if (run.fault == KeptRunFault::None) return std::make_unique<Watch>(game_, run, kind, name, score);
    say(run.error);
    refusal = run.fault == KeptRunFault::OtherSimulation ? "Diese Wiederholung stammt aus einer anderen Spielversion."
                                                         : "Diese Wiederholung l\xE4sst sich nicht abspielen.";
    return nullptr;
}

void Session::show_row_run() {
    if (watched_row_ != game_.watch_row) {
        watched_row_ = game_.watch_row;
        const HighscoreEntry& entry = game_.highscores[static_cast<std::size_t>(watched_row_)];
        watch_ = open_watch(replay_path(game_, entry.run), Watch::Kind::Row, entry.name, entry.score, refusal_);
    }
    if (!watch_) {
        draw_refused_run(game_, refusal_);
        return;
    }
    watch_->frame(game_.watch_speed);
    watched_sounds_ = watch_->heard();
}

// The best run of the table, else the game's own demo; played again from the
// start when it ends, until the first input.
void Session::show_demo() {
    if (demo_missing_) return;
    const bool begins = !watching_demo_ || !watch_ || watch_->ended();
    if (begins) {
        watching_demo_ = true;
        std::string refusal;
        const std::string best = best_row_run(game_.player_files);
        watch_ = best.empty() ? nullptr : open_watch(replay_path(game_, best), Watch::Kind::Demo, "", 0, refusal);
        if (!watch_) watch_ = open_watch(game_.files.resolve(shipped_demo).string(), Watch::Kind::Demo, "", 0, refusal);
        if (!watch_) {
            demo_missing_ = true;  // the menu stays as it is until the next rest
            return;
        }
    }
    watch_->frame(1);
    // The demo's own menu clicks loaded their preview into the menu's sprite.
    if (begins) reload_preview(game_);
}

}  // namespace ombrast

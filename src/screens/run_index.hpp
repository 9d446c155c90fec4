#pragma once
// Which kept run lies behind which row of the highscore table. Highscore.txt
// keeps its own format; the runs are tied to its rows in Replays/Rows.txt, one
// line per row that has a run, best first:
//     FILE|SCORE|NAME
// FILE is a name in Replays/ (no folders), SCORE and NAME those of the row.
// A row takes the first unused line of the same name and score whose file is
// still there; a row without one has no run.

#include <span>
#include <string>
#include <vector>

#include "platform/files/files.hpp"
#include "state/highscore_entry.hpp"

namespace ombrast {

inline constexpr const char* replays_dir = "Replays";
inline constexpr const char* run_index_file = "Replays/Rows.txt";

struct RowRun {
    std::string file;
    std::int32_t score = 0;
    std::string name;
};

std::vector<RowRun> parse_run_index(const std::vector<std::string>& lines);
std::vector<std::string> run_index_lines(std::span<const HighscoreEntry> rows);

// A plain file name that stays inside Replays/.
bool is_run_file_name(const std::string& name);

// Gives each named row its run from the index among the player's files.
void attach_runs(const platform::Files& player_files, std::span<HighscoreEntry> rows);

// Writes the index of the rows; nothing to do (true) when no row has a run
// and there is no index yet. False, said on stderr, when it failed.
bool save_run_index(const platform::Files& player_files, std::span<const HighscoreEntry> rows);

// The run of the best row that has one, read from the player's table and index; empty: none.
std::string best_row_run(const platform::Files& player_files);

}  // namespace ombrast

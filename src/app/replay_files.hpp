#pragma once
// The player's kept runs in Replays/ among his files: one file per finished
// game, named by the date and time it ended, its tile and its score
// ("2025-03-14_18-05-09_tile05_4200.rec"). The runs behind the table's rows
// are kept for good, of the others the last 20.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/files/files.hpp"

namespace ombrast {

constexpr std::size_t kept_other_runs = 20;

// "DATE_TIME_tileNN_SCORE.rec" for the moment when (local time).
std::string run_file_name(std::time_t when, int tile, std::int64_t score);

// Writes a new run atomically under its name (made unique with "_2", "_3", ...
// when taken) in Replays/, creating the folder. The name it got, or empty
// with the reason in error.
std::string write_new_run(const platform::Files& player_files, const std::string& name, const std::string& text,
                          std::string& error);

// Puts the typed name into the run's header (atomically). False when the file
// is gone or no kept run.
bool name_run(const platform::Files& player_files, const std::string& file, const std::string& name);

// The kept runs in Replays/, newest first (by name, which starts with the date).
std::vector<std::string> list_runs(const platform::Files& player_files);

// Deletes every run that is neither behind a row of the table (Replays/Rows.txt)
// nor among the newest kept_other_runs of the rest.
void prune_runs(const platform::Files& player_files);

}  // namespace ombrast

#pragma once
// Highscore.txt among the player's files, shared safely with a second game
// running at once: saves take turns under a lock, and each save re-reads the
// table under the lock and keeps the rows the other game added meanwhile.
// A table that is there but cannot be read is never saved over.

#include <span>
#include <string>

#include "platform/files/files.hpp"
#include "screens/highscore_file.hpp"

namespace ombrast {

constexpr const char* highscore_file_name = "Highscore.txt";
// Beside the table; only ever locked, never written.
constexpr const char* highscore_lock_name = ".Highscore.txt.lock";

struct HighscoreLoad {
    HighscoreRows rows{};
    bool readable = true;  // false: the file is there but was refused (named once on stderr)
};

// The table's rows; a missing file is ten free rows.
HighscoreLoad load_highscore_table(const platform::Files& files);

// Makes an empty table when there is none (the first visit), under the lock,
// so it never replaces one another game has just saved.
void create_highscore_table(const platform::Files& files);

// The rows to write: the table as shown (entries 0..9 of shown) and the rows
// of current, the table on disk now, that were not there when shown was
// loaded (shown's named entries that are not being named, entry 10 included),
// best first, the first ten. With nobody else saving between, it is simply
// entries 0..9 of shown.
HighscoreRows merge_highscores(std::span<const HighscoreEntry> shown, const HighscoreRows& current);

// Saves the shown table (all eleven entries) merged with what is on disk now.
// False, with the reason in error, when nothing was written; a table that
// cannot be read is not saved over, is named once a run, and leaves error empty.
bool save_highscore_table(const platform::Files& files, std::span<const HighscoreEntry> shown, std::string& error);

}  // namespace ombrast

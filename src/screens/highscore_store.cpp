/*
 * Loads, creates and saves the highscore table that several running games may share. A save takes
 * the lock, reads the table again, merges it with the shown rows and replaces the file before the
 * lock goes; loading takes no lock. A refused read gives empty rows for display but ends a save or
 * a creation before anything is written.
 */
#include "screens/highscore_store.hpp"

#include <algorithm>
#include <vector>

#include "platform/files/file_lock.hpp"

namespace ombrast {
namespace {

bool same_row(const HighscoreEntry& a, const HighscoreEntry& b) { return a.name == b.name && a.score == b.score; }

// The table on disk; nothing said, the caller says what it means.
platform::OutsideFile read_table(const platform::Files& files) {
    return files.read_text(highscore_file_name, platform::FileKind::Text);
}

HighscoreRows rows_of(const platform::OutsideFile& file) {
    // A missing and a refused file both give free rows here, so callers that must tell them apart
    // check status themselves.
    return parse_highscore_lines(file.read() ? platform::split_lines(file.bytes) : std::vector<std::string>{});
}

// Said once a run, however often the table is visited and left.
void say_unreadable(const platform::Files& files, const std::string& reason) {
    files.say_once(files.resolve(highscore_file_name).string() + ": the highscore table cannot be read (" + reason +
                   "); it is shown empty and never saved over");
}

}  // namespace

HighscoreLoad load_highscore_table(const platform::Files& files) {
    const platform::OutsideFile file = read_table(files);
    HighscoreLoad load;
    load.rows = rows_of(file);
    if (file.status == platform::OutsideFile::Status::Refused) {
        load.readable = false;
        say_unreadable(files, file.reason);
    }
    return load;
}

void create_highscore_table(const platform::Files& files) {
    std::string error;
    const auto lock = platform::FileLock::take(files.resolve(highscore_lock_name), error);
    // Tested again under the lock, since another game may have created the table after the caller
    // looked. A refused file also ends here and is left alone.
    if (!lock || read_table(files).status != platform::OutsideFile::Status::Missing) return;
    files.replace_lines(highscore_file_name, {});  // best effort: the first save tries again
}

HighscoreRows merge_highscores(std::span<const HighscoreEntry> shown, const HighscoreRows& current) {
    std::vector<HighscoreEntry> loaded;
    for (const HighscoreEntry& e : shown) {
        // The entry still being named did not come from disk, so an equal row found there belongs
        // to another game and must be added.
        if (e.naming == 0 && !e.name.empty()) loaded.push_back(e);
    }
    std::vector<HighscoreEntry> rows(shown.begin(), shown.begin() + std::min<std::size_t>(shown.size(), highscore_rows));
    for (const HighscoreEntry& e : current) {
        if (e.name.empty()) continue;
        const auto known = std::find_if(loaded.begin(), loaded.end(), [&](const auto& l) { return same_row(l, e); });
        if (known != loaded.end()) {
            // With "A" 500 loaded once but on disk twice, the first match uses up the loaded row
            // and the second is added.
            loaded.erase(known);  // each row loaded accounts for one on disk
            continue;
        }
        HighscoreEntry added = e;
        added.naming = 0;
        rows.push_back(added);
    }
    // Highest first; equal scores keep their order (the shown rows before the added).
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    // Ten shown rows and two added ones make twelve, and the last two are cut; on a tie at the
    // edge the added row goes first.
    HighscoreRows merged{};
    std::copy_n(rows.begin(), std::min<std::size_t>(rows.size(), merged.size()), merged.begin());
    return merged;
}

bool save_highscore_table(const platform::Files& files, std::span<const HighscoreEntry> shown, std::string& error) {
    const auto lock = platform::FileLock::take(files.resolve(highscore_lock_name), error);
    if (!lock) return false;
    // Read only after the lock is held; a copy read earlier could miss a save made in between and
    // drop its rows.
    const platform::OutsideFile current = read_table(files);
    if (current.status == platform::OutsideFile::Status::Refused) {
        say_unreadable(files, current.reason);
        // An empty error tells save_highscores that the reason has already been said.
        error.clear();
        return false;
    }
    const HighscoreRows merged = merge_highscores(shown, rows_of(current));
    return files.replace_lines(highscore_file_name, highscore_lines(merged), &error);
}

}  // namespace ombrast

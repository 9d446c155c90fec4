/*
 * Keeps a text index that ties highscore rows to their replay files, one line "file|score|name"
 * per row. save_run_index writes it from the rows, attach_runs reads it back and finds each row
 * again by score and name, and best_row_run does so for a freshly loaded table.
 */
#include "screens/run_index.hpp"

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/base/decimal.hpp"
#include "screens/highscore_file.hpp"
#include "screens/highscore_store.hpp"

namespace ombrast {
namespace {

constexpr char separator = '|';

std::string in_replays(const std::string& file) { return std::string(replays_dir) + "/" + file; }

}  // namespace

bool is_run_file_name(const std::string& name) {
    // The name is later joined to the replay folder, so anything that could lead out of it is
    // refused.
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == separator || byte < 0x20) return false;
    }
    return true;
}

std::vector<RowRun> parse_run_index(const std::vector<std::string>& lines) {
    std::vector<RowRun> runs;
    for (const std::string& line : lines) {
        // Only the first two separators split the line, so a name may contain more: "a|1200|Max|X"
        // gives file "a", score 1200 and name "Max|X".
        const std::size_t first = line.find(separator);
        if (first == std::string::npos) continue;
        const std::size_t second = line.find(separator, first + 1);
        if (second == std::string::npos) continue;
        RowRun run{line.substr(0, first), 0, line.substr(second + 1)};
        // The index is ours: a score is written as a plain decimal, so anything else is no line of it.
        const auto score = parse_decimal<std::int32_t>(std::string_view(line).substr(first + 1, second - first - 1), true);
        if (!score || !is_run_file_name(run.file)) continue;
        run.score = *score;
        runs.push_back(std::move(run));
    }
    return runs;
}

std::vector<std::string> run_index_lines(std::span<const HighscoreEntry> rows) {
    std::vector<std::string> lines;
    for (const HighscoreEntry& entry : rows) {
        if (entry.name.empty() || entry.run.empty()) continue;
        lines.push_back(entry.run + separator + std::to_string(entry.score) + separator + entry.name);
    }
    return lines;
}

void attach_runs(const platform::Files& player_files, std::span<HighscoreEntry> rows) {
    std::vector<RowRun> runs = parse_run_index(player_files.read_lines(run_index_file));
    std::vector<bool> used(runs.size(), false);
    for (HighscoreEntry& entry : rows) {
        entry.run.clear();
        if (entry.name.empty()) continue;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (used[i] || runs[i].score != entry.score || runs[i].name != entry.name) continue;
            // Each index line serves one row, so two rows with equal name and score take two lines
            // in order. The line is used up even if its file is missing or empty; the row then has
            // no run.
            used[i] = true;
            if (player_files.file_size(in_replays(runs[i].file)) > 0) entry.run = runs[i].file;
            break;
        }
    }
}

bool save_run_index(const platform::Files& player_files, std::span<const HighscoreEntry> rows) {
    const std::vector<std::string> lines = run_index_lines(rows);
    // With no rows to keep and no index yet, no empty file is created. An existing index goes on
    // to be replaced, so its old lines disappear.
    if (lines.empty() && player_files.file_size(run_index_file) < 0) return true;
    if (player_files.file_size(replays_dir) != -2) return lines.empty();  // no folder: no runs were kept
    std::string error;
    if (player_files.replace_lines(run_index_file, lines, &error)) return true;
    std::fprintf(stderr, "ombrast: %s: the rows' runs were not saved: %s\n",
                 player_files.resolve(run_index_file).c_str(), error.c_str());
    return false;
}

std::string best_row_run(const platform::Files& player_files) {
    HighscoreRows rows = load_highscore_table(player_files).rows;
    attach_runs(player_files, rows);
    // Takes the first row, in table order, that has a run; if the top row has none, a lower one
    // answers.
    for (const HighscoreEntry& entry : rows) {
        if (!entry.run.empty()) return entry.run;
    }
    return {};
}

}  // namespace ombrast

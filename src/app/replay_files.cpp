/*
 * Keeps finished runs as files in the replays folder: names and writes them, puts a player's name
 * into one, lists them and deletes old ones. The file name carries the order, since its leading
 * date makes sorting by name sorting by time. Pruning relies on that and on the run index, so a
 * row must be in the index before prune_runs is called, or its run counts among the others.
 */
#include "app/replay_files.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/input_script.hpp"
#include "app/kept_run.hpp"
#include "screens/run_index.hpp"

namespace ombrast {
namespace {

namespace fs = std::filesystem;

constexpr const char* run_extension = ".rec";

fs::path replays_path(const platform::Files& player_files) { return player_files.resolve(replays_dir); }

bool is_run(const fs::path& path) {
    return path.extension() == run_extension && is_run_file_name(path.filename().string());
}

}  // namespace

std::string run_file_name(std::time_t when, int tile, std::int64_t score) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    // Fixed-width fields from year down to second, so that comparing names as text compares times.
    std::strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(date) + "_tile" + tile_text(tile) + "_" + std::to_string(score) + run_extension;
}

std::string write_new_run(const platform::Files& player_files, const std::string& name, const std::string& text,
                          std::string& error) {
    const fs::path dir = replays_path(player_files);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder itself is checked, not the result of creating it, so one that already exists is
    // fine.
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + ": cannot make the folder for kept runs";
        return {};
    }
    const std::string stem = fs::path(name).stem().string();
    std::string chosen = name;
    // The number is added to the original stem, so a taken "a.rec" leads to "a_2.rec", then
    // "a_3.rec", not "a_2_3.rec". If exists() fails it returns false, the loop ends and the write
    // below reports the trouble.
    for (int n = 2; fs::exists(dir / chosen, ec); ++n) chosen = stem + "_" + std::to_string(n) + run_extension;
    if (!platform::replace_file(dir / chosen, text, error)) {
        error = (dir / chosen).string() + ": " + error;
        return {};
    }
    return chosen;
}

bool name_run(const platform::Files& player_files, const std::string& file, const std::string& name) {
    // Checked before the name is joined to the folder, so a name of another form never becomes a
    // path to read or replace.
    if (!is_run_file_name(file)) return false;
    const fs::path path = replays_path(player_files) / file;
    std::string error;
    const auto text = platform::read_regular_file(path, max_script_bytes, error);
    const auto renamed = text ? rename_kept_run(*text, name) : std::nullopt;
    if (!renamed) return false;
    if (platform::replace_file(path, *renamed, error)) return true;
    std::fprintf(stderr, "ombrast: %s: the name was not written into the run: %s\n", path.c_str(), error.c_str());
    return false;
}

std::vector<std::string> list_runs(const platform::Files& player_files) {
    std::vector<std::string> runs;
    std::error_code ec;
    // A folder that is missing or cannot be read gives an empty list, not an exception.
    for (fs::directory_iterator it(replays_path(player_files), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && is_run(it->path())) runs.push_back(it->path().filename().string());
    }
    std::sort(runs.begin(), runs.end(), std::greater<>());
    return runs;
}

void prune_runs(const platform::Files& player_files) {
    std::vector<std::string> kept;
    for (const RowRun& row : parse_run_index(player_files.read_lines(run_index_file))) kept.push_back(row.file);
    std::size_t others = 0;
    for (const std::string& run : list_runs(player_files)) {
        // Runs behind a row are passed over before counting, so they take none of the places for
        // the others.
        if (std::find(kept.begin(), kept.end(), run) != kept.end()) continue;
        // The list is newest first: the 20th other run stays, the 21st and older go. A file that
        // cannot be deleted is left and the loop goes on.
        if (++others <= kept_other_runs) continue;
        std::error_code ec;
        fs::remove(replays_path(player_files) / run, ec);
    }
}

}  // namespace ombrast

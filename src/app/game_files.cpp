/*
 * Settles which directory holds the game's data and which one takes the player's own files.
 * Without a data directory the lookup fails with a message and an exit code. Without a usable
 * place for the player it still succeeds, and the reason travels along as a text beside the two
 * roots.
 */
#include "app/game_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files/data_dirs.hpp"
#include "platform/files/printable.hpp"

namespace ombrast {
namespace fs = std::filesystem;

namespace {

std::string places_looked_at(const platform::DataSearch& search) {
    std::string places;
    for (const platform::DataDir& candidate : platform::data_dir_candidates(search)) {
        places += (places.empty() ? "" : ", ") + platform::printable(candidate.dir.string());
    }
    return places;
}

// Without HOME (a service, `env -i`) the user database still knows the home.
fs::path user_dir_from_environment() {
    const char* home = std::getenv("HOME");
    // Declared outside the if because home may point into it until user_data_dir has been called.
    fs::path from_database;
    if (home == nullptr || *home == '\0') {
        from_database = platform::home_from_user_database();
        home = from_database.empty() ? nullptr : from_database.c_str();
    }
    return platform::user_data_dir(std::getenv("XDG_DATA_HOME"), home);
}

}  // namespace

GameFilesLookup locate_game_files(const CommandLine& options) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // The working directory can be unreadable or deleted; "." keeps the search going.
    if (ec) cwd = ".";
    const platform::DataSearch search{
        .named = options.data_path, .executable = platform::running_executable(), .working_dir = cwd};
    const platform::DataDir data = platform::find_data_dir(search);
    // A wrong --data is a mistake in the command line, hence exit_usage; finding nothing at all
    // gives exit_failure.
    if (data.origin == platform::DataOrigin::CommandLine && !fs::is_directory(data.dir, ec)) {
        return {.files = std::nullopt, .error = "--data: " + platform::printable(options.data_path) + " is not a directory",
                .exit_code = exit_usage};
    }
    if (data.origin == platform::DataOrigin::Missing) {
        return {.files = std::nullopt,
                .error = "no data directory found (looked in " + places_looked_at(search) +
                         "); name one with --data DIR",
                .exit_code = exit_failure};
    }
    const fs::path user = user_dir_from_environment();
    const fs::path player = platform::player_dir(data, user, platform::is_writable_dir);
    std::string problem;
    // Empty means no place at all. A directory is prepared only when it differs from the data
    // directory, which is already there.
    if (player.empty()) {
        problem = "there is no place for the player's files (no XDG_DATA_HOME, no HOME and no home in the user database)";
    } else if (player != data.dir && !platform::prepare_player_dir(player)) {
        problem = "cannot create " + player.string();
    }
    // With no place the player's root stays on the data directory, only to be read.
    return {.files = GameFiles{platform::Files(data.dir), platform::Files(problem.empty() ? player : data.dir), problem},
            .error = {},
            .exit_code = exit_ok};
}

}  // namespace ombrast

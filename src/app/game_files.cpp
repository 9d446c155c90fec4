#include "app/game_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files/data_dirs.hpp"

namespace ombrast {

std::optional<GameFiles> locate_game_files(const CommandLine& options, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) cwd = ".";
    const platform::DataDir data = platform::find_data_dir(
        {.named = options.data_path, .executable = platform::running_executable(), .working_dir = cwd});
    if (data.origin == platform::DataOrigin::CommandLine && !fs::is_directory(data.dir, ec)) {
        error = "--data: " + options.data_path + " is not a directory";
        return std::nullopt;
    }
    const fs::path user = platform::user_data_dir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    const fs::path player = platform::player_dir(data, user, platform::is_writable_dir);
    // Best effort: a directory that cannot be made leaves every save failing
    // quietly, as a missing Screens/ always has.
    if (player != data.dir) platform::prepare_player_dir(player);
    return GameFiles{platform::Files(data.dir), platform::Files(player)};
}

}  // namespace ombrast

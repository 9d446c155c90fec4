#include "app/distinct_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files/printable.hpp"

namespace ombrast {
namespace {

// What a path names, for telling whether two paths name one file.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::filesystem::path normalised;  // for a file not yet there
};

// Nothing for what can be written by two writers at once without loss (a
// device, a FIFO, a socket): only a regular file, or one still to be made, counts.
std::optional<FileIdentity> identity_of(const std::string& path) {
    FileIdentity id;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return std::nullopt;
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
        return id;
    }
    std::error_code error;
    // weakly_canonical follows the links of the part that exists.
    id.normalised = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) id.normalised = std::filesystem::absolute(path).lexically_normal();
    return id;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return a.device == b.device && a.inode == b.inode;
    return a.normalised == b.normalised;
}

// The absolute path with the links of its existing part followed.
std::filesystem::path real_path(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error) real = std::filesystem::absolute(path, error).lexically_normal();
    return real;
}

// True when path is dir or lies below it.
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& dir) {
    auto p = path.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
        if (d->empty() && std::next(d) == dir.end()) break;  // a trailing separator
        if (p == path.end() || *p != *d) return false;
    }
    return true;
}

}  // namespace

std::string output_inside_game_dirs(const CommandLine& options, const std::filesystem::path& data_dir,
                                    const std::filesystem::path& player_dir) {
    const std::pair<const char*, const std::string*> outputs[] = {{"--record", &options.record_path},
                                                                  {"--trace", &options.trace_path},
                                                                  {"--audio-out", &options.audio_out_path}};
    const std::pair<const char*, std::filesystem::path> dirs[] = {{"the game's data directory", real_path(data_dir)},
                                                                  {"the player's directory", real_path(player_dir)}};
    for (const auto& [option, path] : outputs) {
        if (path->empty()) continue;
        const std::filesystem::path real = real_path(*path);
        for (const auto& [what, dir] : dirs) {
            if (lies_in(real, dir)) {
                return std::string(option) + ": " + platform::printable(*path) + " lies inside " + what + " (" +
                       platform::printable(dir.string()) + "); name a file elsewhere";
            }
        }
    }
    return {};
}

std::string same_file_named_twice(const CommandLine& options) {
    const std::pair<const char*, const std::string*> named[] = {{"--input", &options.input_path},
                                                                {"--replay", &options.replay_path},
                                                                {"--record", &options.record_path},
                                                                {"--trace", &options.trace_path},
                                                                {"--audio-out", &options.audio_out_path}};
    std::vector<std::pair<const char*, FileIdentity>> seen;
    for (const auto& [option, path] : named) {
        if (path->empty()) continue;
        const auto id = identity_of(*path);
        if (!id) continue;
        for (const auto& [earlier, earlier_id] : seen) {
            if (same_file(earlier_id, *id)) {
                return std::string(earlier) + " and " + option + " name the same file: " + platform::printable(*path);
            }
        }
        seen.emplace_back(option, *id);
    }
    return {};
}

}  // namespace ombrast

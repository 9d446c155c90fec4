#include "platform/files/data_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace ombrast::platform {
namespace fs = std::filesystem;

namespace {

bool is_dir(const fs::path& p) {
    std::error_code error;
    return fs::is_directory(p, error);
}

// Absolute and without "." or ".." steps, so the paths the game prints read well.
fs::path tidy(const fs::path& p, const fs::path& base) {
    const fs::path absolute = p.is_absolute() ? p : base / p;
    return absolute.lexically_normal();
}

}  // namespace

std::vector<DataDir> data_dir_candidates(const DataSearch& search) {
    const fs::path& cwd = search.working_dir;
    std::vector<DataDir> candidates;
    if (!search.executable.empty()) {
        const fs::path bin = tidy(search.executable, cwd).parent_path();
        candidates.push_back({bin / "Data", DataOrigin::BesideExecutable});
        candidates.push_back({(bin / ".." / "share" / "ombrast" / "Data").lexically_normal(), DataOrigin::Installed});
    }
    candidates.push_back({tidy(cwd / "Data", cwd), DataOrigin::WorkingDirectory});
    return candidates;
}

DataDir find_data_dir(const DataSearch& search) {
    const fs::path& cwd = search.working_dir;
    if (!search.named.empty()) return {tidy(search.named, cwd), DataOrigin::CommandLine};
    for (const DataDir& candidate : data_dir_candidates(search)) {
        if (is_dir(candidate.dir)) return candidate;
    }
    return {tidy(cwd, cwd), DataOrigin::Missing};
}

fs::path user_data_dir(const char* xdg_data_home, const char* home) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules ask.
    if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) {
        return (fs::path(xdg_data_home) / "ombrast").lexically_normal();
    }
    if (home != nullptr && fs::path(home).is_absolute()) {
        return (fs::path(home) / ".local" / "share" / "ombrast").lexically_normal();
    }
    return {};
}

fs::path home_from_user_database() {
    // The entry's strings live in the caller's buffer; 16 KiB holds any sane
    // entry, and a larger one is simply not used.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return {};
    }
    const fs::path home(found->pw_dir);
    if (!home.is_absolute()) return {};
    return home.lexically_normal();
}

fs::path player_dir(const DataDir& data, const fs::path& user_dir, const std::function<bool(const fs::path&)>& writable) {
    // An installed tree belongs to the package manager, and a missing one
    // stands for the working directory: neither is the player's.
    const bool own_copy = data.origin != DataOrigin::Installed && data.origin != DataOrigin::Missing;
    if (own_copy && writable(data.dir)) return data.dir;
    return user_dir;
}

bool is_writable_dir(const fs::path& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

fs::path running_executable() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return exe;
}

bool prepare_player_dir(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir / "Screens", error);
    return is_dir(dir);
}

}  // namespace ombrast::platform

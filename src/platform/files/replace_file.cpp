// Saving a file in one step, without litter and never through a link that
// leads somewhere else.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/files/file_descriptor.hpp"
#include "platform/files/files.hpp"

namespace ombrast::platform {

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int fsync_retrying(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

namespace {

namespace fs = std::filesystem;

// Every temporary name of ours starts so; older versions named them after the
// file ("." + name + "." + six characters of mkstemp).
constexpr std::string_view temporary_prefix = ".ombrast-save-";

// Makes a finished rename durable. Best effort: by now the new file is in place
// whatever happens here.
void sync_directory(const fs::path& dir) {
    FileDescriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync_retrying(fd.get());
}

// The file a save writes. A plain file (or none) is itself. A link is followed
// only to a regular file in its own directory; any other link is replaced.
fs::path save_target(const fs::path& path, std::string* notice) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code failed;
    const fs::path target = fs::canonical(path, failed);
    const fs::path dir = fs::canonical(path.parent_path().empty() ? "." : path.parent_path(), failed);
    struct stat target_info {};
    if (!failed && ::stat(target.c_str(), &target_info) == 0 && S_ISREG(target_info.st_mode) &&
        target.parent_path() == dir) {
        return target;
    }
    if (notice != nullptr) {
        *notice = "was a link to a place other than a file beside it; the link is replaced by the file itself";
    }
    return path;
}

// The permission bits the replacement takes: the old file's, or for a new file
// what creating it plainly would give. A link that is replaced gives none.
mode_t mode_for(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    // The process's mask can only be read by setting it; the game has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name for linking in a finished O_TMPFILE file; differs between processes
// and between attempts.
std::string temporary_name(int attempt) {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::string(temporary_prefix) + std::to_string(::getpid()) + "-" + std::to_string(now.tv_nsec) + "-" +
           std::to_string(attempt);
}

// The bytes written and synced in a file without a name, linked in under a
// temporary name. Nothing when the file system cannot do it (then the caller
// falls back to mkstemp); error set when it could but a step failed.
std::optional<std::string> write_unnamed(const fs::path& dir, std::string_view bytes, mode_t mode,
                                         std::string& error) {
    FileDescriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd.valid()) return std::nullopt;
    ::fchmod(fd.get(), mode);
    if (!write_all(fd.get(), bytes.data(), bytes.size())) {
        error = std::string("cannot write: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (fsync_retrying(fd.get()) != 0) {
        error = std::string("cannot sync: ") + std::strerror(errno);
        return std::nullopt;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = (dir / temporary_name(attempt)).string();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) break;  // no /proc, say: mkstemp does it the old way
    }
    return std::nullopt;
}

// The bytes written and synced in a new file of a unique name.
std::optional<std::string> write_named(const fs::path& dir, std::string_view bytes, mode_t mode,
                                       std::string& error) {
    std::string name = (dir / (std::string(temporary_prefix) + "XXXXXX")).string();
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return std::nullopt;
    }
    const auto fail = [&](const char* step) -> std::optional<std::string> {
        error = std::string(step) + ": " + std::strerror(errno);
        ::unlink(name.c_str());
        return std::nullopt;
    };
    // Best effort: where the file system keeps no permission bits the file
    // stays mkstemp's 0600, never more open than wanted, and the save goes on.
    ::fchmod(fd.get(), mode);
    if (!write_all(fd.get(), bytes.data(), bytes.size())) return fail("cannot write");
    if (fsync_retrying(fd.get()) != 0) return fail("cannot sync");
    if (!fd.close()) return fail("cannot write");
    return name;
}

}  // namespace

bool replace_file(const fs::path& path, std::string_view bytes, std::string& error, std::string* notice) {
    const fs::path target = save_target(path, notice);
    const fs::path dir = target.parent_path();
    const mode_t mode = mode_for(target);
    auto temporary = write_unnamed(dir, bytes, mode, error);
    if (!temporary && !error.empty()) return false;
    if (!temporary) temporary = write_named(dir, bytes, mode, error);
    if (!temporary) return false;
    if (::rename(temporary->c_str(), target.c_str()) != 0) {
        error = std::string("cannot rename the temporary file: ") + std::strerror(errno);
        ::unlink(temporary->c_str());
        return false;
    }
    sync_directory(dir);
    return true;
}

bool stale_temporary_file(std::string_view name) {
    if (name.substr(0, temporary_prefix.size()) == temporary_prefix) return name.size() > temporary_prefix.size();
    // The old names: "." + the table's or a screenshot's name + "." + six characters.
    if (name.size() < 8 || name.front() != '.' || name[name.size() - 7] != '.') return false;
    const std::string_view file = name.substr(1, name.size() - 8);
    if (file == "Highscore.txt") return true;
    constexpr std::string_view shot = "Screen_", png = ".png";
    if (file.size() <= shot.size() + png.size() || file.substr(0, shot.size()) != shot ||
        file.substr(file.size() - png.size()) != png) {
        return false;
    }
    const std::string_view digits = file.substr(shot.size(), file.size() - shot.size() - png.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

int remove_stale_temporary_files(const fs::path& dir, fs::file_time_type::duration min_age) {
    std::error_code failed;
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (fs::directory_iterator it(dir, failed), end; !failed && it != end; it.increment(failed)) {
        const fs::path& path = it->path();
        if (!stale_temporary_file(path.filename().string())) continue;
        std::error_code ec;
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const auto written = fs::last_write_time(path, ec);
        if (ec || now - written < min_age) continue;  // a save of another game may be going on
        if (fs::remove(path, ec)) ++removed;
    }
    return removed;
}

}  // namespace ombrast::platform

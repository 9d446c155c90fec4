#include "platform/files/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace ombrast::platform {

std::optional<FileLock> FileLock::take(const std::filesystem::path& lock_path, std::string& error) {
    FileDescriptor fd(
        ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        error = std::string("cannot open the lock file: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the lock file is not a regular file";
        return std::nullopt;
    }
    int locked = 0;
    do {
        locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error = std::string("cannot lock: ") + std::strerror(errno);
        return std::nullopt;
    }
    return FileLock(std::move(fd));
}

}  // namespace ombrast::platform

#pragma once
// An exclusive lock between processes, held on a lock file of its own beside
// the file it guards (flock), so that two games saving one table take turns.
// The lock file stays after use: removing it would let a third game lock a
// new file while the second still holds the old one.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/file_descriptor.hpp"

namespace ombrast::platform {

class FileLock {
public:
    // Waits for the lock on lock_path, creating the file when missing. The lock
    // file must be a regular file of its own: a link or anything else planted
    // there is refused (nothing is created through it). Nothing, with the
    // reason (no file name) in error, when it cannot be taken.
    static std::optional<FileLock> take(const std::filesystem::path& lock_path, std::string& error);

private:
    explicit FileLock(FileDescriptor fd) : fd_(std::move(fd)) {}
    FileDescriptor fd_;  // closing it releases the lock
};

}  // namespace ombrast::platform

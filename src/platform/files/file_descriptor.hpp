#pragma once
// A POSIX file descriptor that is closed when it goes out of scope.

#include <unistd.h>

#include <utility>

namespace ombrast::platform {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether the close (which may report a late write error) succeeded.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes every byte, going on after interruptions; false on an error (errno says which).
bool write_all(int fd, const void* data, std::size_t size);

// fsync, retried when interrupted; 0 on success.
int fsync_retrying(int fd);

}  // namespace ombrast::platform

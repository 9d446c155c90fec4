/*
 * Reads a whole file into memory under a byte limit and reports the outcome as a status, with a
 * reason when it is refused. The overload for a kind only looks up the limit and passes it on.
 * Checking and reading go through one open descriptor, so the file that was checked is the one
 * that is read. The status becomes Read only after the final size check.
 */
#include "platform/files/outside_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace ombrast::platform {
namespace {

std::string limit_text(std::size_t max_bytes) {
    // 33554432 gives "32 MiB", 1500 gives "1500 bytes" and 0 gives "0 bytes".
    return max_bytes % (std::size_t{1} << 20) == 0 && max_bytes > 0 ? std::to_string(max_bytes >> 20) + " MiB"
                                                                    : std::to_string(max_bytes) + " bytes";
}

OutsideFile refused(std::string reason) {
    OutsideFile file;
    file.status = OutsideFile::Status::Refused;
    file.reason = std::move(reason);
    return file;
}

// Closes the descriptor when it goes out of scope.
struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::size_t size_limit(FileKind kind) {
    switch (kind) {
        case FileKind::Text: return std::size_t{1} << 20;
        case FileKind::Sound: return std::size_t{32} << 20;
        case FileKind::Script: return std::size_t{64} << 20;
        case FileKind::Image: return std::size_t{128} << 20;
    }
    return 0;
}

OutsideFile read_outside_file(const std::filesystem::path& path, FileKind kind) {
    return read_outside_file(path, size_limit(kind));
}

OutsideFile read_outside_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes;
    // O_NOCTTY: a terminal named as a file never becomes the game's.
    const OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        // ENOTDIR means that an earlier part of the path is no directory, so the file cannot
        // exist; the default status is Missing.
        if (errno == ENOENT || errno == ENOTDIR) return OutsideFile{};
        return refused(std::string("cannot open: ") + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return refused(std::string("cannot read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) {
        return refused(S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not a regular file");
    }
    const std::string too_large = "is larger than " + limit_text(max_bytes);
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return refused(too_large);

    // The file may grow while it is read: one byte beyond the limit is enough to tell.
    OutsideFile result;
    std::string& text = result.bytes;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        // A full buffer must grow before the next read, since a read of zero bytes returns 0 and
        // would pass for the end of the file. With 60 bytes read under a limit of 100 the buffer
        // grows to 101, not 4096; if all 101 fill up, the loop ends and the file is refused.
        if (have == text.size()) {
            if (text.size() > max_bytes) break;
            text.resize(std::min(max_bytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.fd, text.data() + have, text.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            return refused(std::string("cannot read: ") + std::strerror(errno));
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > max_bytes) return refused(too_large);
    text.resize(have);
    text.shrink_to_fit();
    result.status = OutsideFile::Status::Read;
    return result;
}

}  // namespace ombrast::platform

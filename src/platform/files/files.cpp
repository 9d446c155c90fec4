#include "platform/files/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/encoding.hpp"

namespace ombrast::platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Letter case folding over Windows-1252: ASCII, the accented capitals
// 0xC0..0xDE (0xD7 is the multiplication sign) and the four capitals that live
// in 0x80..0x9F.
unsigned char fold_case(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
        case 0x8A: return 0x9A;  // S caron
        case 0x8C: return 0x9C;  // OE
        case 0x8E: return 0x9E;  // Z caron
        case 0x9F: return 0xFF;  // Y diaeresis
        default: return c;
    }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return fold_case(static_cast<unsigned char>(x)) == fold_case(static_cast<unsigned char>(y));
           });
}

// Closes the descriptor when it goes out of scope, unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and tells whether the close (which may report a late write error) succeeded.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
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

// Makes a finished rename durable. Best effort: by now the new file is in place
// whatever happens here.
void sync_directory(const std::filesystem::path& dir) {
    FileDescriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync_retrying(fd.get());
}

// The file a path finally names: a symbolic link is followed, hop by hop, so
// that saving replaces the file it points to and leaves the link in place.
std::optional<std::filesystem::path> final_link_target(std::filesystem::path path, std::string& error) {
    constexpr int max_hops = 40;  // as many as the kernel follows before it gives up
    for (int hop = 0; hop < max_hops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code failed;
        const std::filesystem::path link = std::filesystem::read_symlink(path, failed);
        if (failed) {
            error = "cannot read the link: " + failed.message();
            return std::nullopt;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    error = "too many levels of symbolic links";
    return std::nullopt;
}

// The permission bits the replacement takes: the old file's, or for a new file
// what creating it plainly would give.
mode_t mode_for(const std::filesystem::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
    // The process's mask can only be read by setting it; the game has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool Files::set_current_dir(std::string_view dir) {
    std::filesystem::path candidate = resolve(dir);
    std::error_code error;
    if (!std::filesystem::is_directory(candidate, error)) return false;
    root_ = std::move(candidate);
    return true;
}

std::filesystem::path Files::resolve(std::string_view name) const {
    std::string portable(name);
    std::replace(portable.begin(), portable.end(), '\\', '/');
    return root_ / portable;
}

std::int64_t Files::file_size(std::string_view name) const {
    struct stat info {};
    if (::stat(resolve(name).c_str(), &info) != 0) return -1;
    if (S_ISDIR(info.st_mode)) return -2;
    return static_cast<std::int64_t>(info.st_size);
}

std::optional<std::vector<std::uint8_t>> Files::read_bytes(std::string_view name) const {
    FileDescriptor fd(::open(resolve(name).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;

    std::vector<std::uint8_t> bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::vector<std::string> Files::read_lines(std::string_view name) const {
    const auto bytes = read_bytes(name);
    if (!bytes) return {};
    return split_lines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool Files::replace_lines(std::string_view name, const std::vector<std::string>& lines, std::string* error) const {
    std::string why;
    if (replace_file(resolve(name), join_lines(lines), why)) return true;
    if (error != nullptr) *error = why;
    return false;
}

bool replace_file(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    const auto target = final_link_target(path, error);
    if (!target) return false;
    const std::filesystem::path dir = target->parent_path();

    // A hidden name beside the target: the same file system, so the rename is one step.
    std::string temporary = (dir / ("." + target->filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return false;
    }
    const auto fail = [&](const char* step) {
        error = std::string(step) + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    };
    // Best effort: where the file system keeps no permission bits the file
    // stays mkstemp's 0600, never more open than wanted, and the save goes on.
    ::fchmod(fd.get(), mode_for(*target));
    if (!write_all(fd.get(), bytes)) return fail("cannot write");
    if (fsync_retrying(fd.get()) != 0) return fail("cannot sync");
    if (!fd.close()) return fail("cannot write");
    if (::rename(temporary.c_str(), target->c_str()) != 0) return fail("cannot rename the temporary file");
    sync_directory(dir);
    return true;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes,
                                             std::string& error) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer that never comes.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not a regular file";
        return std::nullopt;
    }
    const std::string too_large = "is larger than " + (max_bytes % (1u << 20) == 0
                                                           ? std::to_string(max_bytes >> 20) + " MiB"
                                                           : std::to_string(max_bytes) + " bytes");
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        error = too_large;
        return std::nullopt;
    }
    // The file may grow while it is read: one byte beyond the limit is enough to tell.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (text.size() > max_bytes) break;
            text.resize(std::min(max_bytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        const ssize_t got = ::read(fd.get(), text.data() + have, text.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > max_bytes) {
        error = too_large;
        return std::nullopt;
    }
    text.resize(have);
    return text;
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c != '\r' && c != '\n') {
            ++pos;
            continue;
        }
        lines.emplace_back(text.substr(start, pos - start));
        ++pos;
        if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        start = pos;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

KeyValueFile KeyValueFile::parse(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::string converted;
    if (bytes.substr(0, bom.size()) == bom) {
        // Converting the whole text is the same as converting keys and values:
        // the conversion leaves every ASCII byte, and so every separator, alone.
        converted = utf8_to_cp1252(bytes.substr(bom.size()));
        bytes = converted;
    }

    KeyValueFile file;
    for (const std::string& raw : split_lines(bytes)) {
        const std::string_view line = trim_left(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') break;  // the game reads no group
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        file.entries_.emplace_back(std::string(trim_right(line.substr(0, equals))),
                                   std::string(trim_left(trim_right(line.substr(equals + 1)))));
    }
    return file;
}

KeyValueFile KeyValueFile::load(const Files& files, std::string_view name) {
    const auto bytes = files.read_bytes(name);
    if (!bytes) return parse({});
    return parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string KeyValueFile::read_string(std::string_view key, std::string_view fallback) const {
    for (const auto& [k, v] : entries_) {
        if (equal_ignoring_case(k, key)) return v;
    }
    return std::string(fallback);
}

}  // namespace ombrast::platform

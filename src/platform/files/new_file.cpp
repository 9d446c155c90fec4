/*
 * Creates a file under a name not yet in use and finds the highest number already used in a
 * directory. The two functions share no state and nothing reserves a number between them, so a
 * name that looked free can be gone by the time of creation; the Taken result is what reports
 * that.
 */
#include "platform/files/new_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_descriptor.hpp"

namespace ombrast::platform {

NewFile create_new_file(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        if (errno == EEXIST) return NewFile::Taken;
        error = std::string("cannot create: ") + std::strerror(errno);
        return NewFile::Failed;
    }
    const bool written = write_all(fd.get(), bytes.data(), bytes.size());
    // Kept at once, because later calls can change errno; the message below takes it when the
    // write failed.
    const int write_error = errno;
    if (written && fd.close()) return NewFile::Created;
    error = std::string("cannot write: ") + std::strerror(written ? errno : write_error);
    ::unlink(path.c_str());
    return NewFile::Failed;
}

std::optional<std::uint64_t> highest_number_in(const std::filesystem::path& dir, std::string_view prefix,
                                               std::string_view suffix) {
    constexpr std::size_t max_digits = 18;  // below 2^63: the next number still fits
    std::optional<std::uint64_t> highest;
    std::error_code failed;
    for (std::filesystem::directory_iterator it(dir, failed), end; !failed && it != end; it.increment(failed)) {
        const std::string name = it->path().filename().string();
        // The <= demands at least one character between prefix and suffix, so the two cannot
        // overlap and the subtraction below cannot wrap.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string_view digits =
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.size() > max_digits) continue;
        std::uint64_t n = 0;
        bool number = true;
        for (char c : digits) {
            if (c < '0' || c > '9') number = false;
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
        // Numbers are compared by value, so 0042 counts as 42.
        if (number && (!highest || n > *highest)) highest = n;
    }
    return highest;
}

}  // namespace ombrast::platform

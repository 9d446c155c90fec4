#pragma once
// Files that are only ever created, never replaced: numbered files such as
// the screenshots, where two games at once must never take one number.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ombrast::platform {

enum class NewFile {
    Created,  // the file is there with every byte
    Taken,    // something of that name is there already (a file, a directory, a link): nothing written
    Failed,   // it could not be made or written; nothing is left
};

// Creates path exclusively (O_CREAT | O_EXCL | O_NOFOLLOW: a name taken by
// anything, a dangling link included, stays untouched) and writes bytes. On a
// failed write the half-written file is removed again. The reason (no file
// name) goes to error when Failed.
NewFile create_new_file(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// The largest N of the names prefix + N + suffix in dir (N decimal digits);
// nothing when there is none or dir cannot be read. One pass over dir.
std::optional<std::uint64_t> highest_number_in(const std::filesystem::path& dir, std::string_view prefix,
                                               std::string_view suffix);

}  // namespace ombrast::platform

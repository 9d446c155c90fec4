#pragma once
// Files named the game's way: relative to the data directory, with '\' or '/'
// as separators, names matched exactly as written (case included).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrast::platform {

class Files {
public:
    explicit Files(std::filesystem::path root = ".") : root_(std::move(root)) {}

    // Makes dir (relative to the current root) the root, if it is a directory.
    // On failure the root stays where it was, so every file is looked for there.
    bool set_current_dir(std::string_view dir);
    const std::filesystem::path& root() const { return root_; }

    // The full path of a game file name; every '\' becomes '/'.
    std::filesystem::path resolve(std::string_view name) const;

    // Size in bytes; -1 when missing, -2 for a directory.
    std::int64_t file_size(std::string_view name) const;

    std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view name) const;

    // The file's lines; a line ends at CR, LF or CR LF. A missing file has none.
    std::vector<std::string> read_lines(std::string_view name) const;

    // Replaces the file with the given lines, each ending in CR LF, the way
    // replace_file does. False, with the reason in *error if given, when anything failed.
    bool replace_lines(std::string_view name, const std::vector<std::string>& lines,
                       std::string* error = nullptr) const;

private:
    std::filesystem::path root_;
};

// Replaces the file's bytes in one step, so that a reader sees either the old
// file or the new one, whole, and never anything between:
// - the bytes go to a temporary file of a unique name (mkstemp) in the file's
//   own directory, so two writers never share one and nothing planted there
//   can block the save;
// - it is written, synced to disk, given the old file's permission bits (or
//   0666 less the umask for a new file) and renamed over the file;
// - a symbolic link is kept: its final target is replaced the same way;
// - on any failure the temporary file is removed and the old file stays as it was.
// False, with the reason (no file name) in error, when anything failed.
bool replace_file(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// The whole content of a regular file of at most max_bytes bytes. Anything
// else (a directory, a FIFO, a device, a larger file, an unreadable one) gives
// nothing, with the reason (no file name) in error. A FIFO never blocks the read.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes,
                                             std::string& error);

// Splits text into lines at CR, LF or CR LF; a last line without an ending counts.
std::vector<std::string> split_lines(std::string_view text);

// The text of the lines as the game writes them: each ends in CR LF.
std::string join_lines(const std::vector<std::string>& lines);

// A key=value preference file. Rules:
// - a UTF-8 byte order mark means the rest is UTF-8; keys and values are then
//   converted to Windows-1252;
// - lines end at CR, LF or CR LF; leading spaces and tabs are ignored;
// - a line starting with ';' is a comment; a line starting with '[' starts a
//   group, and only the lines before the first group count;
// - key = text before the first '=', trailing blanks removed; value = text after
//   it, leading and trailing blanks removed; lines without '=' are ignored;
// - keys match without regard to letter case; the first match wins.
class KeyValueFile {
public:
    static KeyValueFile parse(std::string_view bytes);
    // A missing file reads like an empty one.
    static KeyValueFile load(const Files& files, std::string_view name);

    std::string read_string(std::string_view key, std::string_view fallback) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace ombrast::platform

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

    // Replaces the file with the given lines, each ending in CR LF. The text goes
    // to a temporary file in the same directory, is flushed to disk and then
    // renamed over the old file, so a failure at any step leaves the old file as
    // it was. False when anything failed.
    bool replace_lines(std::string_view name, const std::vector<std::string>& lines) const;

private:
    std::filesystem::path root_;
};

// Splits text into lines at CR, LF or CR LF; a last line without an ending counts.
std::vector<std::string> split_lines(std::string_view text);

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

#pragma once
// Files named the game's way: relative to the data directory, with '\' or '/'
// as separators, names matched exactly as written (case included).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/outside_file.hpp"

namespace ombrast::platform {

// Lines for stderr that are worth saying once a run, not once a visit: the
// same refused file is named only the first time. Shared by the copies of a
// Files, so the data and the player's files say each thing once between them.
class Notices {
public:
    // Writes "ombrast: " + line (made printable) on stderr unless said before.
    void say_once(const std::string& line);

private:
    std::set<std::string> said_;
};

class Files {
public:
    explicit Files(std::filesystem::path root = ".")
        : root_(std::move(root)), notices_(std::make_shared<Notices>()) {}

    // Makes dir (relative to the current root) the root, if it is a directory.
    // On failure the root stays where it was, so every file is looked for there.
    bool set_current_dir(std::string_view dir);
    const std::filesystem::path& root() const { return root_; }

    // The full path of a game file name; every '\' becomes '/'.
    std::filesystem::path resolve(std::string_view name) const;

    // Size in bytes; -1 when missing, -2 for a directory.
    std::int64_t file_size(std::string_view name) const;

    // The file as read_outside_file reads it (a key map, the table, settings:
    // FileKind::Text). A refused file is named once on stderr and reads as nothing.
    std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view name, FileKind kind = FileKind::Text) const;

    // The file's lines; a line ends at CR, LF or CR LF. A missing or refused
    // file has none (a refused one is named once).
    std::vector<std::string> read_lines(std::string_view name) const;

    // The file and what became of it, nothing said: for a caller that must
    // tell a missing file from one that is there but cannot be read.
    OutsideFile read_text(std::string_view name, FileKind kind = FileKind::Text) const;

    // Replaces the file with the given lines, each ending in CR LF, the way
    // replace_file does (a link it replaces instead of following is named once).
    // False, with the reason in *error if given, when anything failed.
    bool replace_lines(std::string_view name, const std::vector<std::string>& lines,
                       std::string* error = nullptr) const;

    // Says the line once a run (see Notices).
    void say_once(const std::string& line) const { notices_->say_once(line); }

private:
    std::filesystem::path root_;
    std::shared_ptr<Notices> notices_;
};

// Replaces the file's bytes in one step, so that a reader sees either the old
// file or the new one, whole, and never anything between:
// - the bytes go to a file with no name yet (O_TMPFILE) in the file's own
//   directory, linked in under a temporary name only once complete; where the
//   file system has no O_TMPFILE, to a temporary file of a unique name
//   (mkstemp). Either way two writers never share one, nothing planted there
//   can block the save, and the names match stale_temporary_file;
// - it is written, synced to disk, given the old file's permission bits (or
//   0666 less the umask for a new file) and renamed over the file;
// - a save never writes through a link to somewhere else: a symbolic link
//   whose final target is a regular file in the link's own directory keeps
//   its place and that file is replaced; any other link (into another
//   directory, to a device, dangling, a loop) is itself replaced by a regular
//   file, and *notice, if given, says so;
// - on any failure the temporary file is removed and the old file stays as it was.
// False, with the reason (no file name) in error, when anything failed.
bool replace_file(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                  std::string* notice = nullptr);

// True for a name our saves give their temporary files.
bool stale_temporary_file(std::string_view name);

// Removes the temporary files of ours in dir (by name) that are older than
// min_age: what a save killed between linking in and renaming left. Returns
// how many went.
int remove_stale_temporary_files(const std::filesystem::path& dir,
                                 std::filesystem::file_time_type::duration min_age = std::chrono::minutes(1));

// The whole content of a regular file of at most max_bytes bytes, read as
// read_outside_file does. Anything else (a directory, a FIFO, a device, a
// larger file, an unreadable or missing one) gives nothing, with the reason
// (no file name) in error.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes,
                                             std::string& error);

// Splits text into lines at CR, LF or CR LF; a last line without an ending counts.
std::vector<std::string> split_lines(std::string_view text);

// The first line of text (without its ending) into line, and text moved past
// it; false when text is empty. Walks a text line by line without copying it.
bool next_line(std::string_view& text, std::string_view& line);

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

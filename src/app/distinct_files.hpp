#pragma once
// The files a run reads and writes must be different files: a trace or a
// record written over the input script (or over each other) would destroy it.

#include <filesystem>
#include <string>

#include "app/command_line.hpp"

namespace ombrast {

// Empty when --input/--replay, --record, --trace and --audio-out name different files;
// otherwise the one line that says which two options name the same file.
// Files that exist are compared by device and inode, so a link or another
// spelling of the path is seen through; a file not yet there by its absolute,
// normalised path. Devices such as /dev/null may be named more than once.
std::string same_file_named_twice(const CommandLine& options);

// Empty when no output (--record, --trace, --audio-out) lies inside the data
// directory or the player's directory; otherwise the one line that names the
// first that does. Paths are compared with every link of the part that exists
// followed, so a link from elsewhere into those directories counts as inside.
// An output there would overwrite the game's own files (the table, a sprite, a key map).
std::string output_inside_game_dirs(const CommandLine& options, const std::filesystem::path& data_dir,
                                    const std::filesystem::path& player_dir);

}  // namespace ombrast

#pragma once
// The files a run reads and writes must be different files: a trace or a
// record written over the input script (or over each other) would destroy it.

#include <string>

#include "app/command_line.hpp"

namespace ombrast {

// Empty when --input/--replay, --record, --trace and --audio-out name different files;
// otherwise the one line that says which two options name the same file.
// Files that exist are compared by device and inode, so a link or another
// spelling of the path is seen through; a file not yet there by its absolute,
// normalised path. Devices such as /dev/null may be named more than once.
std::string same_file_named_twice(const CommandLine& options);

}  // namespace ombrast

#pragma once
// The one way the game reads a file that comes from outside it: the data
// directory, the player's own files, a script named on the command line.
// Such a file may be anything a shared or downloaded folder can hold (a FIFO,
// a device, a link to /dev/zero, a sparse file of a gigabyte), so:
// - it is opened without blocking (a FIFO with no writer never hangs the game)
//   and without becoming the controlling terminal (a tty named as a file);
// - only a regular file is read, and only up to the limit of its kind, checked
//   before a byte is read and again while reading (the file may grow);
// - anything else is refused with a reason; a missing file (a dangling link
//   included) is told apart, since it is no fault.

#include <cstddef>
#include <filesystem>
#include <string>

namespace ombrast::platform {

enum class FileKind {
    Text,    // key maps, the highscore table, settings: 1 MiB
    Sound,   // a WAV file: its samples (16 MiB) and room for other chunks
    Script,  // an input script or a replay: 64 MiB
    Image,   // a PNG: a picture within the largest side is far below 128 MiB
};

// Bytes a file of the kind may hold.
std::size_t size_limit(FileKind kind);

struct OutsideFile {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    std::string bytes;   // the whole file when Read
    std::string reason;  // why it was refused (no file name); empty otherwise

    bool read() const { return status == Status::Read; }
};

OutsideFile read_outside_file(const std::filesystem::path& path, FileKind kind);

// The same with a limit of the caller's.
OutsideFile read_outside_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace ombrast::platform

#pragma once
// Where the game's data and the player's own files live.
//
// The data directory is looked for in this order: the one named on the command
// line; Data/ beside the executable (the build tree, a portable copy);
// ../share/ombrast/Data/ from the executable (an install); Data/ in the working
// directory. Without any of them there is no data directory (the caller says
// where it looked).
//
// The player's files (the highscore table, screenshots, his own key maps) stay
// in the data directory when it is his own copy and writable; an installed or
// read-only copy sends them to $XDG_DATA_HOME/ombrast (~/.local/share/ombrast).
// They never go into an installed data directory or the working directory.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ombrast::platform {

enum class DataOrigin {
    CommandLine,       // named by the player
    BesideExecutable,  // Data/ next to the program
    Installed,         // ../share/ombrast/Data/ from the program
    WorkingDirectory,  // Data/ in the working directory
    Missing,           // none found (dir is the working directory, never to be used)
};

struct DataSearch {
    std::filesystem::path named;        // from the command line; empty: none
    std::filesystem::path executable;   // the running program; empty: unknown
    std::filesystem::path working_dir;  // absolute
};

struct DataDir {
    std::filesystem::path dir;  // absolute
    DataOrigin origin = DataOrigin::Missing;
};

// The places looked at when no directory is named, in their order.
std::vector<DataDir> data_dir_candidates(const DataSearch& search);

// The first candidate that is a directory. A named directory is taken as it is,
// whether it exists or not: the caller reports one that does not.
DataDir find_data_dir(const DataSearch& search);

// $XDG_DATA_HOME/ombrast when that is an absolute path, else
// $HOME/.local/share/ombrast; empty when neither variable helps. Null pointers
// stand for unset variables.
std::filesystem::path user_data_dir(const char* xdg_data_home, const char* home);

// The home directory the user database (getpwuid_r) gives the process's user,
// for a start without HOME; empty when there is none or it is not absolute.
std::filesystem::path home_from_user_database();

// The directory that holds the player's files: the data directory itself when
// it is the player's own copy (named, beside the executable, or Data/ in the
// working directory) and writable; otherwise the user's data directory; empty
// when there is neither, so that nothing is written at all.
std::filesystem::path player_dir(const DataDir& data, const std::filesystem::path& user_dir,
                                 const std::function<bool(const std::filesystem::path&)>& writable);

// True when the process may create files in dir.
bool is_writable_dir(const std::filesystem::path& dir);

// The running program, from /proc/self/exe; empty when unknown.
std::filesystem::path running_executable();

// Creates dir and dir/Screens when missing. False when dir is still no directory.
bool prepare_player_dir(const std::filesystem::path& dir);

}  // namespace ombrast::platform

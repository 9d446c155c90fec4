#pragma once
// The two file roots of a run: the game's data, and the player's own files.

#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "platform/files/files.hpp"

namespace ombrast {

struct GameFiles {
    platform::Files data;
    platform::Files player;    // rooted at the data directory (read only) when player_problem is set
    std::string player_problem;  // why the player's files cannot be saved anywhere; empty: they can
};

struct GameFilesLookup {
    std::optional<GameFiles> files;
    std::string error;          // with no files: why, in one line
    int exit_code = exit_ok;    // with no files: the run ends with it
};

// Finds the data directory and the player's directory (creating the latter,
// with Screens/ inside, when it is the user's data directory). No files when
// --data names no directory (exit 2) or no data directory is found (exit 1).
GameFilesLookup locate_game_files(const CommandLine& options);

}  // namespace ombrast

#pragma once
// The two file roots of a run: the game's data, and the player's own files.

#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "platform/files/files.hpp"

namespace ombrast {

struct GameFiles {
    platform::Files data;
    platform::Files player;
};

// Finds the data directory and the player's directory (creating the latter,
// with Screens/ inside, when it is the user's data directory). Nothing when
// --data names no directory; error then says why.
std::optional<GameFiles> locate_game_files(const CommandLine& options, std::string& error);

}  // namespace ombrast

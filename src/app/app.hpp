#pragma once
// The program: command line, screen, start-up, the per-frame loop, shutdown.

namespace ombrast {

// Exit codes: 0 when the game was quit (or --frames ran out), 1 when there is no
// display (and no --headless), no data directory, or the screen or an output
// file could not be opened or written, 2 for a bad command line or an input
// script that cannot be read.
int run_program(int argc, char** argv);

}  // namespace ombrast

#pragma once
// Starts the game (the file racing-car-game in FOLDER_FD, which becomes its working folder:
// the game's asset root) with the launcher's environment and no arguments, and waits for it
// to end. A quit signal to the launcher reaches the game as SIGTERM, its quit request. The
// game gets SIGKILL should the launcher die first (a parent-death signal), so it never plays
// on without the launcher that cleans up after it. Returns the launcher's exit status: the
// game's, or 128 + the number of the signal that ended it.
#include "quit_signals.hpp"

#include <string>

int run_game(int folder_fd, const std::string& folder_path, const QuitSignals& signals);

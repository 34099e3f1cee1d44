#pragma once

// Makes sure the fatal report written to stderr reaches the console the game
// was started from, where the platform does not connect it by itself
// (error_console_<platform>.cpp, chosen by CMake).
void connect_stderr_to_console();

// Built for Windows.
#include "error_console.hpp"

#include <windows.h>

#include <cstdio>

// A GUI program started from a console window gets no stderr of its own.
// Where none was handed over (redirected to a file or a pipe, it is there), it
// writes to the console of the program that started it, if that has one.
void connect_stderr_to_console() {
    const HANDLE current = GetStdHandle(STD_ERROR_HANDLE);
    if (current != nullptr && current != INVALID_HANDLE_VALUE) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::FILE* reopened = std::freopen("CONOUT$", "w", stderr);
        static_cast<void>(reopened);  // without a console there is nowhere else to write
    }
}

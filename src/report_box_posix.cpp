#include "report_box.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

// SDL 2.26 hands a box it cannot draw (an X server without the core fonts) to
// zenity itself; later versions do not, so the game does the same for them.
// The report is one argument, never parsed by a shell, and shown as plain text.
bool show_report_in_desktop_box(const std::string& title, const std::string& report) {
    const char* arguments[] = {"zenity",      "--error", "--no-markup",  "--title",
                               title.c_str(), "--text",  report.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "zenity", nullptr, nullptr, const_cast<char* const*>(arguments),
                     environ) != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // 0: the player pressed OK; 1: the player closed the box.
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

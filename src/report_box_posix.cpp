// Built for POSIX systems: every build but Windows and the browser.
#include "report_box.hpp"

#include "quit_signals.hpp"
#include "wait.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

extern char** environ;

namespace {

// How often the wait for the box looks for a quit signal.
constexpr std::chrono::milliseconds QUIT_POLL{10};

bool reaped(pid_t child) {
    int status = 0;
    const pid_t result = waitpid(child, &status, WNOHANG);
    return result == child || (result < 0 && errno != EINTR);
}

void end_process_group(pid_t leader) {
    kill(-leader, SIGKILL);
    kill(leader, SIGKILL);
    int status = 0;
    while (waitpid(leader, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// SDL 2 (2.26, 2.32) shows its X11 box from a process it forks, and waits for
// that process with a waitpid that it starts again whenever a signal
// interrupts it; SDL 3 (under sdl2-compat) shows it in the calling process and
// waits in the box's own event loop; where SDL hands the box to zenity it
// waits for zenity. None of these waits looks at the quit flag, and a box
// shown from a process of SDL's stays on the screen after the game has been
// killed. So the box is shown from a child of the game's own, at the head of
// a process group of its own that takes in whatever SDL or zenity starts for
// the box: the game waits for that child and, at a quit signal, ends the
// whole group and goes. SDL 2 itself draws its box from such a fork of the
// game. A fork may call SDL and Xlib only where the process it copies ran no
// other thread: report_fatal has stopped the sound and the controllers first.
void wait_for_report_box(const std::function<void()>& show) {
    if (quit_signal_received()) {
        return;
    }
    const pid_t child = fork();
    if (child < 0) {
        show();
        return;
    }
    if (child == 0) {
        setpgid(0, 0);
        show();
        _exit(0);
    }
    setpgid(child, child);  // as well, whichever of the two runs first
    while (!reaped(child)) {
        if (quit_signal_received()) {
            end_process_group(child);
            return;
        }
        wait_about(QUIT_POLL);
    }
}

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

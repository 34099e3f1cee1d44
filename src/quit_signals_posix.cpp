// Built for POSIX systems: every build but Windows and the browser.
#include "quit_signals.hpp"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t quit_signal = 0;

extern "C" void note_quit_signal(int) { quit_signal = 1; }

void catch_unless_ignored(int number) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = note_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace

// SDL's own handlers for SIGTERM and SIGINT (which it installs only where it
// finds the default) turn the signal into an SDL_QUIT event the next time
// events are pumped; an event queue that a flood of input has filled drops
// that event, and the request with it. A flag is never lost.
void catch_quit_signals() {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        catch_unless_ignored(number);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool quit_signal_received() { return quit_signal != 0; }

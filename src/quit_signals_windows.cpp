// Built for Windows.
#include "quit_signals.hpp"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t quit_signal = 0;

extern "C" void note_quit_signal(int number) {
    quit_signal = 1;
    std::signal(number, note_quit_signal);  // the C runtime resets it to the default
}

}  // namespace

// Windows has no SIGHUP or SIGPIPE; Ctrl+C in the console the game was started
// from raises SIGINT, and closing the window is SDL's own quit event.
void catch_quit_signals() {
    for (int number : {SIGTERM, SIGINT}) {
        if (std::signal(number, note_quit_signal) == SIG_IGN) {
            std::signal(number, SIG_IGN);
        }
    }
}

bool quit_signal_received() { return quit_signal != 0; }

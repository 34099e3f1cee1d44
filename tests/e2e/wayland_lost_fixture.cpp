// The game's window and game on SDL's Wayland driver, whose connection to the compositor is
// then broken as a present can leave it: an answer of the compositor's for SDL's own event
// queue read off the connection but not dispatched, then the compositor killed and the end of
// the connection read, outside SDL's event pump. The game's next taking of events must end in
// the lost-display report. Prints the report and exits 0; exits 2 where the game took its
// events as if nothing had happened. A hang is the fault the test looks for: the harness
// gives it a deadline.
// Usage (in a folder holding the game's assets): rcg_wayland_lost_fixture COMPOSITOR_PID
#include "fatal_error.hpp"
#include "game.hpp"
#include "media.hpp"
#include "screen.hpp"
#include "sdl_wayland_display.hpp"

#include <poll.h>
#include <signal.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

bool readable_within(wl_display* display, int milliseconds) {
    pollfd watched{wl_display_get_fd(display), POLLIN, 0};
    return poll(&watched, 1, milliseconds) > 0;
}

// Reads what the connection holds, for a queue of its own, as SDL and Mesa read for theirs in
// a present: what comes for the default queue is queued there, not dispatched.
void read_aside(wl_display* display, wl_event_queue* aside) {
    if (wl_display_prepare_read_queue(display, aside) == 0) {
        if (readable_within(display, 100)) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
    }
}

void ignore_done(void*, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
}
const wl_callback_listener done_listener{ignore_done};

int fail(const char* why) {
    std::cerr << "fixture: " << why << std::endl;
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return fail("usage: rcg_wayland_lost_fixture COMPOSITOR_PID");
    }
    const pid_t compositor = std::atoi(argv[1]);
    MediaLibraries media;
    Screen screen;
    Game game;
    game.process_events();
    wl_display* display = sdl_wayland_display(screen.window());
    if (!display) {
        return fail("the window is not on SDL's Wayland driver");
    }
    const std::unique_ptr<wl_event_queue, void (*)(wl_event_queue*)> aside(
        wl_display_create_queue(display), wl_event_queue_destroy);
    // The compositor answers in order: once the round trip of the queue aside is over, the
    // answer for the default queue has been read (by whichever reader) and waits there.
    wl_callback_add_listener(wl_display_sync(display), &done_listener, nullptr);
    if (wl_display_roundtrip_queue(display, aside.get()) < 0) {
        return fail("the compositor did not answer");
    }
    kill(compositor, SIGKILL);
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(5);
    while (wl_display_get_error(display) == 0 && Clock::now() < give_up) {
        read_aside(display, aside.get());
    }
    if (wl_display_get_error(display) == 0) {
        return fail("the connection did not break");
    }
    try {
        game.process_events();
    } catch (const FatalError& report) {
        std::cout << report.what() << std::endl;
        return 0;
    }
    std::cerr << "fixture: the game took its events over the broken connection, with no report"
              << std::endl;
    return 2;
}

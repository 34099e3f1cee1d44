// Built for the browser (Emscripten).
#include "wait.hpp"

#include <emscripten.h>

namespace {

using Clock = std::chrono::steady_clock;

// The page's thread is the game's thread: a wait must hand it back to the
// browser (events, drawing, sound callbacks) rather than block it, or the tab
// freezes. emscripten_sleep unwinds the game's stack (the build uses
// ASYNCIFY), lets the browser run for the time asked and resumes the game
// where it stopped, so the game still sees a wait that blocks it.
//
// Timers (emscripten_sleep is a setTimeout) take whole milliseconds and wake
// late, and Chromium holds a timer set from inside a timer's callback five
// deep to at least 4 ms. So the bulk of a precise wait is one timer ending
// TAIL or a little more before the deadline, and the rest is spent in turns of
// the page's message queue, which run at once when nothing else is waiting.
// TAIL is the shortest that covers the timer's usual lateness (about 1.4 ms
// at the 99th percentile) without costing frame timing; bench/web_bench.py
// measures both.
constexpr auto TAIL = std::chrono::microseconds(750);

// Lets the browser run whatever is waiting for the page's thread, then
// resumes: a message posted to the page's own channel runs as soon as the
// tasks before it have.
EM_ASYNC_JS(void, yield_to_browser, (), {
    if (!Module.rcgYieldChannel) {
        Module.rcgYieldChannel = new MessageChannel();
        Module.rcgYieldChannel.port1.onmessage = function() {
            var resume = Module.rcgResume;
            Module.rcgResume = null;
            resume();
        };
    }
    await new Promise(function(resolve) {
        Module.rcgResume = resolve;
        Module.rcgYieldChannel.port2.postMessage(0);
    });
});

}  // namespace

void wait_until(Clock::time_point deadline) {
    const auto bulk = deadline - TAIL - Clock::now();
    const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(bulk).count();
    if (whole_ms > 0) {
        emscripten_sleep(static_cast<unsigned>(whole_ms));
    }
    while (Clock::now() < deadline) {
        yield_to_browser();
    }
}

void wait_about(std::chrono::milliseconds duration) {
    emscripten_sleep(static_cast<unsigned>(duration.count()));
}

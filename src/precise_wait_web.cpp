#include "precise_wait.hpp"

#include <emscripten.h>

namespace {

using Clock = std::chrono::steady_clock;

// The page's thread is the game's thread: the wait must hand it back to the
// browser (events, drawing, sound callbacks) rather than block it. Timers
// (emscripten_sleep is a setTimeout) take whole milliseconds and wake late,
// and Chromium holds a timer set from inside a timer's callback five deep to
// at least 4 ms; so the bulk of the wait is one timer ending TAIL or a little
// more before the deadline, and the rest is spent in turns of the page's
// message queue, which run at once when nothing else is waiting and are
// never held back. In headless Chromium the timer woke 0.2 ms late at the
// median and 1.4 ms at the 99th percentile; a tail of 0.75 ms kept the frame
// interval error's p99 at 3.4 to 3.7 ms, as 1.5 ms did, for about 4 points
// less of a core (bench/web_bench.py).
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

void precise_wait_until(Clock::time_point deadline) {
    const auto bulk = deadline - TAIL - Clock::now();
    const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(bulk).count();
    if (whole_ms > 0) {
        emscripten_sleep(static_cast<unsigned>(whole_ms));
    }
    while (Clock::now() < deadline) {
        yield_to_browser();
    }
}

// Built for the browser (Emscripten).
#include "wait.hpp"

#include "constants.hpp"
#include "refresh_wait.hpp"
#include "timer_wait.hpp"

#include <emscripten.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The page's thread is the game's thread: a wait must hand it back to the
// browser (events, drawing, sound callbacks) rather than block it, or the tab
// freezes. emscripten_sleep unwinds the game's stack (the build uses
// ASYNCIFY), lets the browser run for the time asked and resumes the game
// where it stopped, so the game still sees a wait that blocks it; so do the
// page's own waits below.
//
// Timers take whole milliseconds and wake late, and Chromium holds a timer set
// from inside a timer's callback five deep to at least 4 ms. So the bulk of a
// precise wait is one timer ending a margin before the deadline, and the rest
// is spent in turns of the page's message queue, which run at once when
// nothing else is waiting (timer_wait.hpp). The margin is TAIL at least, the
// shortest that covers a quiet page's timers (about 1.4 ms late at the 99th
// percentile, a whole millisecond of it taken up by the timer's rounding
// down), and follows the timers where the browser holds them back longer: with
// its refreshes unlimited, it draws so often that a timer wakes several
// milliseconds late now and then. MOST_MARGIN bounds the turns to half a
// frame. bench/web_bench.py measures both. The last HELD before the deadline
// the page keeps its thread: a drawing of the browser's started in a turn
// then (about a hundred a second with its refreshes unlimited, a millisecond
// or more each now and then) would end the wait late; the turns before cost
// the page's thread as much, and the events and sounds waiting meanwhile
// come a fraction of a millisecond later.
constexpr auto TAIL = std::chrono::microseconds(750);
constexpr auto MOST_MARGIN = std::chrono::milliseconds(8);
constexpr auto HELD = std::chrono::microseconds(750);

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

// Resumes after `ms` milliseconds or a little more: as a task of the highest
// priority where the browser schedules tasks by priority (it runs before the
// page's other tasks once due, where a timer waits behind them), else on a
// timer.
EM_ASYNC_JS(void, sleep_on_a_timer, (double ms), {
    if (typeof scheduler !== 'undefined' && scheduler.postTask) {
        await scheduler.postTask(function() {}, {priority: 'user-blocking', delay: ms});
        return;
    }
    await new Promise(function(resolve) { setTimeout(resolve, ms); });
});

// Whether the page lets the game run (web/page-state.js): not while it is
// hidden or its host page has paused it.
EM_JS(int, game_may_run, (), {
    return Module['rcgRunning'] ? (Module['rcgRunning']() ? 1 : 0) : 1;
});

EM_ASYNC_JS(void, until_the_game_may_run, (), {
    await Module['rcgWhenRunning']();
});

// The page's clock (performance.now(), in ms) on the steady clock: the same
// clock in emscripten's C library; the offset, read once, is kept in case.
Clock::duration page_clock_offset() {
    static const Clock::duration offset =
        Clock::now().time_since_epoch() -
        std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(emscripten_get_now()));
    return offset;
}

Clock::time_point on_the_steady_clock(double page_ms) {
    return Clock::time_point(page_clock_offset() +
                             std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::milli>(page_ms)));
}

double on_the_page_clock(Clock::time_point time) {
    return std::chrono::duration<double, std::milli>(time.time_since_epoch() - page_clock_offset())
        .count();
}

// The page notes the times of the display's refreshes it is asked to watch
// (the last REFRESHES_KEPT), a callback of its own at each of the next
// `count` requestAnimationFrames, or more where it was asked for more; a wait
// for the next refresh ends in the same callback (web/refreshes.js).
constexpr int REFRESHES_KEPT = 32;
EM_JS(void, watch_refreshes, (int count, int most), {
    Module['rcgWatchRefreshes'](count, most);
});

// Writes the refreshes noted after `after_ms` on the page's clock to `times`,
// oldest first, the last `room` of them at most, and returns how many.
EM_JS(int, copy_refresh_times, (double after_ms, double* times, int room), {
    var since = Module['rcgRefreshesAfter'](after_ms).slice(-room);
    HEAPF64.set(since, times >> 3);
    return since.length;
});

std::vector<Clock::time_point> refreshes_since(Clock::time_point after) {
    double times[REFRESHES_KEPT];
    const double after_ms =
        after == Clock::time_point::min() ? -HUGE_VAL : on_the_page_clock(after);
    const int count = copy_refresh_times(after_ms, times, REFRESHES_KEPT);
    std::vector<Clock::time_point> since;
    since.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto refresh = on_the_steady_clock(times[i]);
        if (refresh > after) {
            since.push_back(refresh);
        }
    }
    return since;
}

// Resolves to the time of the display's next refresh (requestAnimationFrame's
// time), or to -1 once `wait_ms` have passed first.
EM_ASYNC_JS(double, next_refresh_time, (double wait_ms, int most), {
    return await Module['rcgNextRefresh'](wait_ms, most);
});

std::optional<Clock::time_point> next_refresh(Clock::time_point until) {
    const std::chrono::duration<double, std::milli> left = until - Clock::now();
    if (left.count() <= 0) {
        return std::nullopt;
    }
    const double time = next_refresh_time(left.count(), REFRESHES_KEPT);
    if (time < 0) {
        return std::nullopt;
    }
    return on_the_steady_clock(time);
}

void sleep_for(std::chrono::milliseconds duration) {
    sleep_on_a_timer(static_cast<double>(duration.count()));
}

void hold_until(Clock::time_point deadline) {
    while (Clock::now() < deadline) {
    }
}

void precise_wait_until(Clock::time_point deadline) {
    static TimerWait wait({&sleep_for, &yield_to_browser, &hold_until, &Clock::now}, TAIL,
                          MOST_MARGIN, HELD);
    wait.wait_until(deadline);
}

RefreshWait& refresh_wait() {
    static RefreshWait wait({&refreshes_since,
                             [](int count) { watch_refreshes(count, REFRESHES_KEPT); },
                             &next_refresh, &precise_wait_until, &Clock::now},
                            std::chrono::nanoseconds(1'000'000'000LL / FPS));
    return wait;
}

}  // namespace

// A hidden or paused page is a stopped process: none of its waits ends until
// it may run again, whatever their deadlines.
void wait_while_stopped() {
    while (!game_may_run()) {
        until_the_game_may_run();
    }
}

// The picture a frame presents reaches the screen at the display's next
// refresh: the wait ends in step with the refreshes where it can
// (refresh_wait.hpp), and inside the browser's refresh, so that the frame
// that follows is drawn in time for it.
void wait_until(Clock::time_point deadline) {
    wait_while_stopped();
    refresh_wait().wait_until(deadline);
    wait_while_stopped();
}

void wait_about(std::chrono::milliseconds duration) {
    emscripten_sleep(static_cast<unsigned>(duration.count()));
    wait_while_stopped();
}

#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>

// A wait to a deadline on a page's coarse timer: one timer of whole
// milliseconds set to end a margin before the deadline, then short yields to
// the browser, and the last `held` before the deadline with the page's thread
// kept. A browser runs a timer late while it draws (with its refreshes
// unlimited, now and then by a whole refresh or more), and a timer that wakes
// past the deadline makes the wait end late, which the pacer never makes up:
// so the margin follows how late the recent timers woke, enough to cover all
// but the latest few, never less than `least` and never more than `most`,
// which bounds the time spent yielding. A yield lets the browser start
// whatever it has waiting, its drawing of the page too (a millisecond or more
// with its refreshes unlimited), and one that starts just before the deadline
// holds the wait past it: in the last `held` the browser starts nothing.
class TimerWait {
public:
    using Clock = std::chrono::steady_clock;

    struct Timer {
        // Blocks for at least about `duration` (whole milliseconds), waking
        // late by however much the browser holds it back.
        std::function<void(std::chrono::milliseconds duration)> sleep_for;
        // Lets the browser run whatever waits for the page's thread, then
        // returns.
        std::function<void()> yield;
        // Keeps the page's thread until `deadline`, letting the browser run
        // nothing meanwhile.
        std::function<void(Clock::time_point deadline)> hold_until;
        // What the page's clock reads now.
        std::function<Clock::time_point()> now;
    };

    TimerWait(Timer timer, Clock::duration least, Clock::duration most, Clock::duration held);

    // Returns as soon after `deadline` as the browser lets it: never before.
    void wait_until(Clock::time_point deadline);

    // How far before the deadline the next wait's timer is set to end.
    Clock::duration margin() const;

private:
    void note_lateness(Clock::duration late);

    // The lateness of the last WAKES_KEPT timers; the margin covers all but
    // the latest WAKES_UNCOVERED of them.
    static constexpr std::size_t WAKES_KEPT = 40;
    static constexpr std::size_t WAKES_UNCOVERED = 2;

    Timer timer_;
    Clock::duration least_;
    Clock::duration most_;
    Clock::duration held_;
    std::array<Clock::duration, WAKES_KEPT> lateness_{};
    std::size_t wakes_seen_ = 0;
};

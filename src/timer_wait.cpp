/*
 * Each wait that sets a timer records how late it woke, and that record sets the margin of later
 * waits; a wait too short for a timer goes straight to yielding and records nothing.
 */
#include "timer_wait.hpp"

#include <algorithm>
#include <utility>

TimerWait::TimerWait(Timer timer, Clock::duration least, Clock::duration most, Clock::duration held)
    : timer_(std::move(timer)), least_(least), most_(most), held_(held) {}

TimerWait::Clock::duration TimerWait::margin() const {
    const std::size_t kept = std::min(wakes_seen_, WAKES_KEPT);
    if (kept <= WAKES_UNCOVERED) {
        return least_;
    }
    std::array<Clock::duration, WAKES_KEPT> sorted = lateness_;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(kept);
    // With 40 kept this is index 37, leaving two later wakes above it; with 3 it is index 0, and
    // fewer would point before the array.
    const auto covered = end - static_cast<std::ptrdiff_t>(WAKES_UNCOVERED) - 1;
    std::nth_element(sorted.begin(), covered, end);
    return std::clamp(*covered, least_, most_);
}

void TimerWait::note_lateness(Clock::duration late) {
    lateness_[wakes_seen_ % WAKES_KEPT] = std::max(late, Clock::duration::zero());
    ++wakes_seen_;
}

void TimerWait::wait_until(Clock::time_point deadline) {
    const auto start = timer_.now();
    // The cast drops the fraction: 5.9 ms left asks for 5, so rounding never moves the timer's end
    // later.
    const auto asked =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - margin() - start);
    if (asked.count() > 0) {
        timer_.sleep_for(asked);
        note_lateness(timer_.now() - (start + asked));
    }
    while (timer_.now() < deadline - held_) {
        timer_.yield();
    }
    if (timer_.now() < deadline) {
        timer_.hold_until(deadline);
    }
}

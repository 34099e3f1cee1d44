#pragma once

#include <chrono>
#include <functional>

// Holds the main loop to FPS iterations a second. Each iteration's budget of
// exactly 1000/FPS ms (to the nanosecond) is counted from the moment the
// previous wait ended, so a wait that ends late delays every later frame
// instead of shortening the next one: no time is made up. An iteration that
// has already used up its budget does not wait, and the next budget counts
// from the moment it was found to have overrun.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Where the pacer reads the time and how it waits; tests pass a fake one.
    struct TimeSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleep_until;
    };

    // Paced by the real steady clock; the first budget is counted from here.
    FramePacer();
    explicit FramePacer(TimeSource time_source);

    // Waits out whatever is left of the current frame's budget.
    void wait();

    // The deadline that the next wait sleeps up to.
    Clock::time_point next_deadline() const;

private:
    TimeSource time_;
    Clock::time_point budget_start_;
};

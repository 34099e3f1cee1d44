#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Holds the main loop to FPS iterations a second. Each wait ends at a
// deadline one frame budget (exactly 1000/FPS ms) after the previous one, so
// the kernel's oversleeping never accumulates. An iteration that overran its
// deadline does not wait, and the schedule restarts from the moment it ended:
// no time is made up later.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Where the pacer reads the time and how it waits; tests pass a fake one.
    struct TimeSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleep_until;
    };

    // Paced by the real steady clock; the first frame is counted from here.
    FramePacer();
    explicit FramePacer(TimeSource time_source);

    // Waits out whatever is left of the current frame's budget.
    void wait();

    // The deadline that the next wait sleeps up to.
    Clock::time_point next_deadline() const;

private:
    TimeSource time_;
    Clock::time_point epoch_;
    std::int64_t frames_since_epoch_ = 1;
};

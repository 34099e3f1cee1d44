#include "frame_pacer.hpp"

#include "constants.hpp"
#include "wait.hpp"

#include <utility>

namespace {

// 1000/FPS ms in whole nanoseconds: less than a nanosecond short of it, where
// whole milliseconds would be 0.67 ms short.
constexpr auto frame_budget = std::chrono::nanoseconds(1'000'000'000LL / FPS);

}  // namespace

FramePacer::FramePacer() : FramePacer(TimeSource{&Clock::now, &wait_until}) {}

FramePacer::FramePacer(TimeSource time_source)
    : time_(std::move(time_source)), budget_start_(time_.now()) {}

FramePacer::Clock::time_point FramePacer::next_deadline() const {
    return budget_start_ + frame_budget;
}

void FramePacer::wait() {
    const Clock::time_point deadline = next_deadline();
    const Clock::time_point now = time_.now();
    if (now >= deadline) {
        budget_start_ = now;
        return;
    }
    time_.sleep_until(deadline);
    budget_start_ = time_.now();
}

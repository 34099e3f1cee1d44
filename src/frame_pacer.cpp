#include "frame_pacer.hpp"

#include "constants.hpp"
#include "precise_sleep.hpp"

#include <utility>

namespace {

// The offset of frame n from the epoch, counted exactly in nanoseconds, so
// that 1000/FPS ms is never rounded into the schedule.
std::chrono::nanoseconds frames_to_duration(std::int64_t frames) {
    return std::chrono::nanoseconds(frames * 1'000'000'000LL / FPS);
}

}  // namespace

FramePacer::FramePacer() : FramePacer(TimeSource{&Clock::now, &precise_sleep_until}) {}

FramePacer::FramePacer(TimeSource time_source)
    : time_(std::move(time_source)), epoch_(time_.now()) {}

FramePacer::Clock::time_point FramePacer::next_deadline() const {
    return epoch_ + frames_to_duration(frames_since_epoch_);
}

void FramePacer::wait() {
    const Clock::time_point deadline = next_deadline();
    const Clock::time_point now = time_.now();
    if (now >= deadline) {
        epoch_ = now;
        frames_since_epoch_ = 1;
        return;
    }
    time_.sleep_until(deadline);
    ++frames_since_epoch_;
}

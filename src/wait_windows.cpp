#include "wait.hpp"

#include "spin_wait.hpp"

#include <windows.h>

#include <timeapi.h>

namespace {

using Clock = std::chrono::steady_clock;

// Windows 10 1803 and later; older headers do not name it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Windows wakes a sleeping thread on its system timer's tick, 15.6 ms by
// default, so a plain sleep can end most of a frame late. A high-resolution
// waitable timer wakes within about half a millisecond of its due time; where
// the system refuses one (before Windows 10 1803), the tick is raised to 1 ms
// for the life of the game and an ordinary waitable timer wakes within about
// one to two ticks. The wait sleeps up to that margin before the deadline and
// spins the rest.
constexpr auto high_resolution_margin = std::chrono::microseconds(1000);
constexpr auto raised_tick_margin = std::chrono::microseconds(2000);

// The game's one waitable timer, made on the first wait and closed, with the
// system timer's tick put back, when the program ends.
class WaitTimer {
public:
    WaitTimer() {
        handle_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
        const bool high_resolution = handle_ != nullptr;
        if (!high_resolution) {
            raised_tick_ = timeBeginPeriod(1) == TIMERR_NOERROR;
            handle_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        }
        margin_ = high_resolution ? high_resolution_margin : raised_tick_margin;
    }
    ~WaitTimer() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
        if (raised_tick_) {
            timeEndPeriod(1);
        }
    }
    WaitTimer(const WaitTimer&) = delete;
    WaitTimer& operator=(const WaitTimer&) = delete;

    Clock::duration margin() const { return margin_; }

    // Sleeps for `duration`; with no timer at all, in whole milliseconds.
    void sleep_for(Clock::duration duration) const {
        using HundredNanoseconds = std::chrono::duration<LONGLONG, std::ratio<1, 10'000'000>>;
        if (handle_ != nullptr) {
            LARGE_INTEGER due;
            // Negative: relative to now.
            due.QuadPart = -std::chrono::duration_cast<HundredNanoseconds>(duration).count();
            if (SetWaitableTimerEx(handle_, &due, 0, nullptr, nullptr, nullptr, 0)) {
                WaitForSingleObject(handle_, INFINITE);
                return;
            }
        }
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
        Sleep(static_cast<DWORD>(milliseconds.count()));
    }

private:
    HANDLE handle_ = nullptr;
    bool raised_tick_ = false;
    Clock::duration margin_;
};

}  // namespace

void wait_until(Clock::time_point deadline) {
    static const WaitTimer timer;
    const Clock::duration sleep = deadline - timer.margin() - Clock::now();
    if (sleep > Clock::duration::zero()) {
        timer.sleep_for(sleep);
    }
    spin_until(deadline);
}

void wait_about(std::chrono::milliseconds duration) {
    Sleep(static_cast<DWORD>(duration.count()));
}

void wait_while_stopped() {}

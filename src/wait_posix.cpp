#include "wait.hpp"

#include "spin_wait.hpp"

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// On a virtual machine any sleep wakes 60 to 150 us late as a rule (50 us of
// that is the kernel's timer slack), and while the host is busy a sleep that
// halts the virtual CPU for longer than about 150 us is now and then woken 1
// to 3 ms late, which short sleeps seldom are. So the wait sleeps in one go to
// 2 ms before the deadline, which that lateness seldom reaches, then in sleeps
// short enough to stay clear of it, then spins the last stretch. A lower timer
// slack (prctl, for the whole thread) costs more CPU for no clear gain, and no
// affordable spin covers a wake-up held up for milliseconds by another task.
// bench/pacing_bench measures how late the waits end and what they cost.
constexpr auto short_sleeps_from = std::chrono::microseconds(2000);
constexpr auto longest_short_sleep = std::chrono::microseconds(120);
constexpr auto spin_margin = std::chrono::microseconds(120);

}  // namespace

void wait_until(Clock::time_point deadline) {
    std::this_thread::sleep_until(deadline - short_sleeps_from);
    const Clock::time_point spin_from = deadline - spin_margin;
    for (Clock::time_point now = Clock::now(); now < spin_from; now = Clock::now()) {
        std::this_thread::sleep_until(std::min(now + longest_short_sleep, spin_from));
    }
    spin_until(deadline);
}

void wait_about(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void wait_while_stopped() {}

#include "precise_wait.hpp"

#include "spin_wait.hpp"

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the benchmark machine (a VM): a sleep of about 14 ms wakes
// 100 to 250 us late as a rule (50 us of that is the kernel's timer slack)
// and now and then 0.5 to 3 ms late, while a sleep of at most 250 us is
// rarely late by more than about 120 us. So the wait ends in short sleeps and
// then a short busy spin: over 600 frames that kept the interval error's p99
// to 0 to 14 us for about 1 % of a core, where one sleep followed by a 300 us
// spin gave 20 to 140 us for the same CPU. Wake-ups held up for milliseconds
// by another task on the CPU no affordable spin covers. A lower timer slack
// (prctl, for the whole thread) would not change the trade.
constexpr auto short_sleeps_from = std::chrono::microseconds(1000);
constexpr auto longest_short_sleep = std::chrono::microseconds(250);
constexpr auto spin_margin = std::chrono::microseconds(150);

}  // namespace

void precise_wait_until(Clock::time_point deadline) {
    std::this_thread::sleep_until(deadline - short_sleeps_from);
    const Clock::time_point spin_from = deadline - spin_margin;
    for (Clock::time_point now = Clock::now(); now < spin_from; now = Clock::now()) {
        std::this_thread::sleep_until(std::min(now + longest_short_sleep, spin_from));
    }
    spin_until(deadline);
}

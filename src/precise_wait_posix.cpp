#include "precise_wait.hpp"

#include "spin_wait.hpp"

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the benchmark machine (a KVM virtual machine): any sleep wakes
// 60 to 150 us late as a rule (50 us of that is the kernel's timer slack), and
// while the host is busy, a sleep that halts the virtual CPU for longer than
// about 150 us is now and then woken 1 to 3 ms late, where sleeps of 50 to
// 150 us were late by a millisecond several times less often. So the wait
// sleeps in one go to 2 ms before the deadline, which that lateness seldom
// reaches, then in sleeps short enough to stay clear of it, then spins the
// last stretch. Taken in turn frame by frame with the former 1 ms / 250 us /
// 150 us split in the same runs, it cut the waits ending over 100 us late by
// a third and those over 1 ms by half, for 1.3 to 1.4 % of a core instead of
// 1.0 to 1.1 %. A lower timer slack (prctl, for the whole thread) spent
// more CPU for no clear gain. Wake-ups held up for milliseconds by another
// task on the CPU no affordable spin covers.
constexpr auto short_sleeps_from = std::chrono::microseconds(2000);
constexpr auto longest_short_sleep = std::chrono::microseconds(120);
constexpr auto spin_margin = std::chrono::microseconds(120);

}  // namespace

void precise_wait_until(Clock::time_point deadline) {
    std::this_thread::sleep_until(deadline - short_sleeps_from);
    const Clock::time_point spin_from = deadline - spin_margin;
    for (Clock::time_point now = Clock::now(); now < spin_from; now = Clock::now()) {
        std::this_thread::sleep_until(std::min(now + longest_short_sleep, spin_from));
    }
    spin_until(deadline);
}

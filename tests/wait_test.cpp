#include "wait.hpp"

#include <gtest/gtest.h>

#include <chrono>

// Only that the wait never ends early: how soon after its deadline it ends is
// measured by pacing_bench, since a loaded machine can hold any wake-up back.
TEST(Wait, NeverEndsBeforeItsDeadline) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        Clock::duration from_now;
    };
    const Case cases[] = {
        {"a deadline long past", -1s},
        {"a deadline of now", 0ns},
        {"inside the final spin", 100us},
        {"inside the short sleeps", 700us},
        {"with a bulk sleep first", 3ms},
    };
    for (const Case& c : cases) {
        const Clock::time_point deadline = Clock::now() + c.from_now;
        wait_until(deadline);
        EXPECT_GE(Clock::now(), deadline) << c.name;
    }
}

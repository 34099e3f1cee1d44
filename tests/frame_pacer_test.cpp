/*
 * Checks how FramePacer spaces frames: a wait sleeps until the deadline, and the next deadline is
 * one budget after the moment the wait ends, whether it slept or found the frame already over. All
 * but the last test pass the pacer a FakeClock, whose time the test advances by hand to stand for
 * a frame's work, and then compare the recorded sleep targets and wake-up times. The last test
 * runs on the real clock, so it can check lower bounds but no exact times.
 */
#include "frame_pacer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TimePoint = FramePacer::Clock::time_point;

constexpr auto budget = std::chrono::nanoseconds(16'666'666);  // 1000/60 ms
constexpr auto work = 2ms;  // what an ordinary frame takes before its wait

// A clock that only moves when a frame works or the pacer sleeps. A sleep
// wakes up on its target, or late by what `lateness` holds for that sleep
// (counted from 0 in the order the sleeps come).
struct FakeClock {
    TimePoint now{std::chrono::seconds(1000)};
    std::map<std::size_t, std::chrono::nanoseconds> lateness;
    std::vector<TimePoint> wake_targets;
    std::vector<TimePoint> wake_ends;

    // Both functions hold a pointer to this FakeClock, so it must stay in place and outlive the
    // pacer that gets them.
    FramePacer::TimeSource source() {
        return {[this] { return now; },
                [this](TimePoint target) {
                    // Looked up before the push, while the size still equals this sleep's own
                    // index; after it, every lateness would hit the sleep before the intended one.
                    const auto late = lateness.find(wake_targets.size());
                    wake_targets.push_back(target);
                    now = target + (late == lateness.end() ? 0ns : late->second);
                    wake_ends.push_back(now);
                }};
    }
};

// Four ordinary frames, of which the second one's wait wakes up `late`.
struct LateSecondWait {
    explicit LateSecondWait(std::chrono::nanoseconds late) {
        clock.lateness[1] = late;
        FramePacer pacer(clock.source());
        for (int frame = 0; frame < 4; ++frame) {
            clock.now += work;
            pacer.wait();
        }
    }
    FakeClock clock;
    // Must stay declared after clock: it is initialized from clock before the constructor body
    // runs, and so keeps the time at which the pacer was made.
    const TimePoint created = clock.now;
};

struct LatenessCase {
    const char* name;
    std::chrono::nanoseconds late;
};

}  // namespace

TEST(FramePacer, FirstFrameIsCountedFromTheCreationOfThePacer) {
    FakeClock clock;
    const auto created = clock.now;
    FramePacer pacer(clock.source());
    clock.now += 5ms;  // loading and the first frame's work
    pacer.wait();
    ASSERT_EQ(clock.wake_targets.size(), 1u);
    // The 5 ms come out of the first budget, so the sleep itself lasts 11.666666 ms.
    EXPECT_EQ(clock.wake_targets[0] - created, budget);
}

TEST(FramePacer, ALateWakeUpShiftsLaterDeadlinesAndTheNextFrameStillGetsItsWholeBudget) {
    // In the last case the 2 ms of work end past three budgets from creation, where a fixed
    // timetable would leave no wait; counted from the wake-up, 14.666666 ms remain.
    const LatenessCase cases[] = {
        {"a timer slack late", 80us},
        {"3 ms late", 3ms},
        {"a nanosecond short of a budget late", budget - 1ns},
    };
    for (const LatenessCase& c : cases) {
        const LateSecondWait run(c.late);
        const FakeClock& clock = run.clock;
        ASSERT_EQ(clock.wake_targets.size(), 4u) << c.name;
        EXPECT_EQ(clock.wake_targets[2], clock.wake_ends[1] + budget)
            << c.name << ": the next budget counts from the late wake-up";
        EXPECT_EQ(clock.wake_ends[2] - clock.wake_ends[1], budget) << c.name;
        // Targets run budget, 2 budgets, 3 budgets + late, 4 budgets + late: the lateness is added
        // once and is never caught up.
        EXPECT_EQ(clock.wake_targets[3] - run.created, 4 * budget + c.late)
            << c.name << ": every later deadline is shifted by the lateness";
    }
}

TEST(FramePacer, AWakeUpMoreThanABudgetLateIsFollowedByAFullWait) {
    const LatenessCase cases[] = {
        {"exactly a budget late", budget},
        {"20 ms late", 20ms},
        {"three budgets late", 3 * budget + 1ms},
    };
    for (const LatenessCase& c : cases) {
        const LateSecondWait run(c.late);
        const FakeClock& clock = run.clock;
        // Stops the test before the indexing below, since a skipped sleep would leave fewer than
        // four entries.
        ASSERT_EQ(clock.wake_targets.size(), 4u)
            << c.name << ": a frame after a late wake-up went without a wait";
        EXPECT_EQ(clock.wake_ends[2] - clock.wake_ends[1], budget) << c.name;
        EXPECT_EQ(clock.wake_ends[3] - clock.wake_ends[2], budget) << c.name;
    }
}

TEST(FramePacer, AnOverrunDoesNotWaitAndTheNextFrameGetsAWholeBudgetFromItsEnd) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds frame;  // from the end of the previous wait
    };
    const Case cases[] = {
        {"ends exactly on its deadline", budget},
        {"a nanosecond over", budget + 1ns},
        {"the crash pause", 1s + work},
        {"the race start pause", 4s + work},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        FramePacer pacer(clock.source());
        // This ordinary frame ends its wait on the first deadline, so the next one is exactly a
        // budget away and the first case lands right on it.
        clock.now += work;
        pacer.wait();  // an ordinary frame
        clock.now += c.frame;
        const TimePoint overrun_found = clock.now;
        pacer.wait();
        // The one recorded sleep belongs to the ordinary frame before the overrun.
        EXPECT_EQ(clock.wake_targets.size(), 1u) << c.name << ": an overrun frame must not sleep";
        EXPECT_EQ(clock.now, overrun_found) << c.name;
        EXPECT_EQ(pacer.next_deadline(), overrun_found + budget) << c.name;
        clock.now += work;
        pacer.wait();
        ASSERT_EQ(clock.wake_targets.size(), 2u) << c.name;
        EXPECT_EQ(clock.wake_targets[1], overrun_found + budget)
            << c.name << ": the next budget counts from the overrun's end";
    }
}

// The real wait ends within about a microsecond after its deadline, and that
// overshoot is all the schedule drifts by.
TEST(FramePacer, SixHundredOnTimeFramesTakeTenSecondsWithinTheSpinsOvershoot) {
    // The 600 waits overshoot by 200 * (0 + 300 + 1000) ns = 260 us in total.
    const std::chrono::nanoseconds overshoots[] = {0ns, 300ns, 1us};
    FakeClock clock;
    std::chrono::nanoseconds total_overshoot{0};
    for (std::size_t wait = 0; wait < 600; ++wait) {
        clock.lateness[wait] = overshoots[wait % 3];
        total_overshoot += overshoots[wait % 3];
    }
    const auto created = clock.now;
    FramePacer pacer(clock.source());
    for (int frame = 0; frame < 600; ++frame) {
        clock.now += work;
        pacer.wait();
    }
    EXPECT_EQ(clock.wake_targets.size(), 600u);
    const auto elapsed = clock.now - created;
    // 600 budgets of 16,666,666 ns make 10 s less 400 ns, which the 600 ns allowance covers.
    EXPECT_GE(elapsed, 10s - 600ns) << "a budget is less than a nanosecond short of 1000/60 ms";
    EXPECT_LE(elapsed, 10s + total_overshoot);
}

TEST(FramePacer, OnTheRealClockNoWaitEndsBeforeItsDeadline) {
    // Read before the pacer exists, so its first deadline cannot be less than a budget later.
    const auto created = FramePacer::Clock::now();
    FramePacer pacer;
    auto deadline = pacer.next_deadline();
    EXPECT_GE(deadline - created, budget);
    for (int frame = 0; frame < 3; ++frame) {
        pacer.wait();
        EXPECT_GE(FramePacer::Clock::now(), deadline) << "frame " << frame;
        const auto next = pacer.next_deadline();
        // The next deadline counts from the end of the wait, which is at or after the old
        // deadline, so any overshoot makes the gap larger than a budget.
        EXPECT_GE(next - deadline, budget) << "frame " << frame;
        deadline = next;
    }
}

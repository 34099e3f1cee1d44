#include "timer_wait.hpp"
#include "frame_pacer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

using namespace std::chrono_literals;
using Clock = TimerWait::Clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;

constexpr Duration TAIL = 750us;
constexpr Duration MOST_MARGIN = 8ms;
constexpr Duration YIELD = 40us;  // one turn of the page's message queue

// The same run of numbers on every machine, in [0, 1).
struct Jitter {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    }
    Duration between(Duration least, Duration most) {
        return least + std::chrono::duration_cast<Duration>((most - least) * next());
    }
};

// A page whose timers wake up to `usual` late, and one in `held_every` of
// them `held_least` to `held_most` late (the browser drawing meanwhile).
struct Page {
    Duration usual;
    int held_every;
    Duration held_least;
    Duration held_most;
    TimePoint now{std::chrono::seconds(1000)};
    Jitter jitter{4242};
    Duration yielding{};  // of the last wait

    TimerWait::Timer timer() {
        return {[this](std::chrono::milliseconds duration) {
                    const bool held = held_every > 0 && jitter.next() * held_every < 1.0;
                    now += duration + (held ? jitter.between(held_least, held_most)
                                            : jitter.between(0us, usual));
                },
                [this] {
                    now += YIELD;
                    yielding += YIELD;
                },
                [this] { return now; }};
    }
};

// 3000 frames of 2 to 4 ms of work, paced by the waits: the frame rate after
// the first 60 frames, and the longest time a wait spent yielding.
struct Paced {
    double fps = 0;
    Duration longest_yielding{};

    explicit Paced(Page& page) {
        TimerWait wait(page.timer(), TAIL, MOST_MARGIN);
        FramePacer pacer({[&page] { return page.now; },
                          [&](TimePoint deadline) {
                              page.yielding = Duration::zero();
                              wait.wait_until(deadline);
                              longest_yielding = std::max(longest_yielding, page.yielding);
                          }});
        Jitter work{777};
        constexpr int FRAMES = 3000;
        constexpr int SETTLED = 60;
        TimePoint settled;
        for (int frame = 0; frame < FRAMES; ++frame) {
            if (frame == SETTLED) {
                settled = page.now;
            }
            page.now += work.between(2ms, 4ms);
            pacer.wait();
        }
        fps = (FRAMES - SETTLED) / std::chrono::duration<double>(page.now - settled).count();
    }
};

}  // namespace

// A wait that ends late is never made up: a timer held back now and then
// would slow the game down unless the timers after it are set earlier. Yet
// the waits yield no longer than the timers need, and never more than
// MOST_MARGIN and a millisecond of rounding.
TEST(TimerWait, HoldsTheFrameRateWhateverTheTimersLateness) {
    struct Case {
        const char* name;
        Page page;
        double fewest_fps;
        Duration longest_yielding;
    };
    const Case cases[] = {
        {"a quiet page: timers up to 0.4 ms late", {400us, 0, {}, {}}, 59.9, TAIL + 1ms + YIELD},
        {"refreshes unlimited: one timer in 10 held 2 to 6 ms",
         {500us, 10, 2ms, 6ms},
         59.5,
         6ms + 1ms + YIELD},
        {"one timer in 4 held 1 to 3 ms", {500us, 4, 1ms, 3ms}, 59.5, 3ms + 1ms + YIELD},
        {"one timer in 5 held 20 to 30 ms: the yields stay bounded",
         {500us, 5, 20ms, 30ms},
         0,
         MOST_MARGIN + 1ms + YIELD},
    };
    for (Case each : cases) {
        SCOPED_TRACE(each.name);
        const Paced run(each.page);
        EXPECT_GE(run.fps, each.fewest_fps);
        EXPECT_LE(run.fps, 60.0);
        EXPECT_LE(run.longest_yielding, each.longest_yielding);
    }
}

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
constexpr Duration HELD = 750us;
constexpr Duration YIELD = 40us;      // one turn of the page's message queue
constexpr Duration CLOCK_READ = 1us;  // one reading of the page's clock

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

// How the browser draws a page whose refreshes are unlimited: every `every`
// for `least` to `most`, in the first turn of the page's thread it gets once
// that drawing is due.
struct Drawing {
    Duration every{};
    Duration least{};
    Duration most{};
};

// A page whose timers wake up to `usual` late, and one in `held_every` of
// them `held_least` to `held_most` late (the browser drawing meanwhile), and
// which the browser draws as `drawing` tells.
struct Page {
    Duration usual;
    int held_every;
    Duration held_least;
    Duration held_most;
    Drawing drawing{};
    TimePoint now{std::chrono::seconds(1000)};
    Jitter jitter{4242};
    Duration busy{};  // yielding or holding the thread, in the last wait
    TimePoint next_drawing = now;

    // When the page's thread, handed to the browser now until `resume`,
    // comes back: after any drawing that falls due meanwhile.
    TimePoint handed_back(TimePoint resume) {
        if (drawing.every <= Duration::zero()) {
            return resume;
        }
        while (next_drawing <= resume) {
            const TimePoint start = std::max(next_drawing, now);
            resume = std::max(resume, start + jitter.between(drawing.least, drawing.most));
            while (next_drawing <= start) {
                next_drawing += drawing.every;
            }
        }
        return resume;
    }

    TimerWait::Timer timer() {
        return {[this](std::chrono::milliseconds duration) {
                    const bool held = held_every > 0 && jitter.next() * held_every < 1.0;
                    now = handed_back(now + duration +
                                      (held ? jitter.between(held_least, held_most)
                                            : jitter.between(0us, usual)));
                },
                [this] {
                    const TimePoint before = now;
                    now = handed_back(now + YIELD);
                    busy += now - before;
                },
                [this](TimePoint deadline) {
                    const TimePoint before = now;
                    now = std::max(now, deadline) + CLOCK_READ;
                    busy += now - before;
                },
                [this] { return now; }};
    }
};

// 3000 frames of 2 to 4 ms of work, paced by the waits: the frame rate after
// the first 60 frames, and the longest time a wait spent yielding or holding
// the page's thread.
struct Paced {
    double fps = 0;
    Duration longest_yielding{};

    explicit Paced(Page& page) {
        TimerWait wait(page.timer(), TAIL, MOST_MARGIN, HELD);
        FramePacer pacer({[&page] { return page.now; },
                          [&](TimePoint deadline) {
                              page.busy = Duration::zero();
                              wait.wait_until(deadline);
                              longest_yielding = std::max(longest_yielding, page.busy);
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

// With its refreshes unlimited the browser draws the page about a hundred
// times a second, for up to a few milliseconds (the bench's page: 106 a
// second, its waits' yields now and then held 3 to 5 ms). A drawing that
// starts in a yield just before the deadline holds the wait past it, which
// the pacer never makes up; in the wait's last HELD the browser starts none,
// so only drawings longer than that and started before it make a wait late.
TEST(TimerWait, StartsNoDrawingOfTheBrowsersJustBeforeTheDeadline) {
    struct Case {
        const char* name;
        Drawing drawing;
        double fewest_fps;
    };
    const Case cases[] = {
        {"drawn every 9.4 ms for 0.2 to 0.7 ms", {9400us, 200us, 700us}, 59.95},
        {"drawn every 9.4 ms for 0.3 to 2.5 ms", {9400us, 300us, 2500us}, 59.7},
        {"drawn every 7 ms for 1 to 3 ms: longer than the thread is kept", {7ms, 1ms, 3ms}, 59.2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Page page{400us, 0, {}, {}, each.drawing};
        const Paced run(page);
        EXPECT_GE(run.fps, each.fewest_fps);
        EXPECT_LE(run.fps, 60.0);
        EXPECT_LE(run.longest_yielding, MOST_MARGIN + 1ms + each.drawing.most);
    }
}

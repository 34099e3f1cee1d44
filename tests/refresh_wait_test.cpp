#include "refresh_wait.hpp"
#include "frame_pacer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = RefreshWait::Clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;

constexpr Duration budget = std::chrono::nanoseconds(16'666'666);  // 1000/60 ms

// The same run of numbers on every machine, in [0, 1).
struct Jitter {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    }
    Duration upto(Duration most) { return std::chrono::duration_cast<Duration>(most * next()); }
};

// A browser on a display refreshing every `period`: the callback of each
// refresh runs up to `latest` (1.5 ms; at most 3/4 of a period) after the
// refresh begins, in their order all the same; the timer that gives
// up on a refresh wakes up to 1 ms late, and the precise wait 20 to 80 us
// late, or once the page's drawing at a refresh it notes is over, where that
// holds its thread (for `drawing` after the refresh's callback) at the
// deadline. A present is shown at the refresh whose callback it was drawn in,
// or else at the first refresh whose callback (and the drawing after it)
// comes after it. Refreshes stop once `refreshes_stop` has come.
struct Browser {
    explicit Browser(Duration refresh_period, Duration latest_callback = 1500us)
        : period(refresh_period), latest(latest_callback) {}

    Duration period;
    Duration latest;  // the latest a refresh's callback runs after it (3/4 of a period at most)
    TimePoint now{std::chrono::seconds(1000)};
    TimePoint first_refresh = now + 3ms;
    TimePoint refreshes_stop = TimePoint::max();
    Jitter jitter{12345};
    std::vector<Duration> latency;  // of each refresh's callback, drawn as needed
    long delivered = -1;
    std::optional<long> inside;  // the refresh whose callback the game runs in
    std::vector<bool> watched;   // the refreshes the page notes
    Duration drawing{};          // how long the page's drawing at each holds its thread

    bool is_watched(long i) const {
        return i < static_cast<long>(watched.size()) && watched[static_cast<std::size_t>(i)];
    }
    void watch(int count) {
        const long first = first_callback_after(now);
        if (static_cast<long>(watched.size()) < first + count) {
            watched.resize(static_cast<std::size_t>(first + count));
        }
        std::fill(watched.begin() + first, watched.begin() + first + count, true);
    }
    // When the page's thread is free again at or after `t`.
    TimePoint free_at(TimePoint t) {
        for (long i = std::max(0L, first_callback_after(t) - 2); callback(i) <= t; ++i) {
            if (is_watched(i) && t < callback(i) + drawing) {
                t = callback(i) + drawing;
            }
        }
        return t;
    }

    TimePoint refresh(long i) { return first_refresh + i * period; }
    TimePoint callback(long i) {
        while (static_cast<long>(latency.size()) <= i) {
            latency.push_back(jitter.upto(std::min<Duration>(latest, period * 3 / 4)));
        }
        return refresh(i) + latency[static_cast<std::size_t>(i)];
    }
    long first_callback_after(TimePoint t) {
        long i = std::max(0L, static_cast<long>((t - first_refresh) / period) - 1);
        while (callback(i) < t) {
            ++i;
        }
        return i;
    }

    RefreshWait::Display display() {
        return {[this](TimePoint after) {
                    std::vector<TimePoint> since;
                    long i = after < first_refresh ? 0 : (after - first_refresh) / period;
                    for (; callback(i) <= now && refresh(i) < refreshes_stop; ++i) {
                        if (refresh(i) > after && is_watched(i)) {
                            since.push_back(refresh(i));
                        }
                    }
                    return since;
                },
                [this](int count) { watch(count); },
                [this](TimePoint until) -> std::optional<TimePoint> {
                    const long i = std::max(delivered + 1, first_callback_after(now));
                    if (callback(i) <= until && refresh(i) < refreshes_stop) {
                        now = callback(i);
                        delivered = i;
                        inside = i;
                        return refresh(i);
                    }
                    now = std::max(now, until + jitter.upto(1ms));
                    inside.reset();
                    return std::nullopt;
                },
                [this](TimePoint deadline) {
                    now = free_at(std::max(now, deadline + 20us + jitter.upto(60us)));
                    inside.reset();
                },
                [this] { return now; }};
    }
};

// What a run of `frames` frames of 2 to 4 ms of work looks like: for each
// present, its time and the refresh it is shown at; and when each wait ended
// against its deadline.
struct Played {
    std::vector<TimePoint> presents;
    std::vector<long> shown_at;
    std::vector<Duration> past_deadline;

    Played(Browser& browser, int frames) {
        RefreshWait wait(browser.display(), budget);
        FramePacer pacer({[&browser] { return browser.now; },
                          [&](TimePoint deadline) {
                              wait.wait_until(deadline);
                              past_deadline.push_back(browser.now - deadline);
                          }});
        Jitter work{777};
        for (int frame = 0; frame < frames; ++frame) {
            browser.now += 2ms + work.upto(2ms);
            presents.push_back(browser.now);
            shown_at.push_back(browser.inside ? *browser.inside
                                              : browser.first_callback_after(browser.now));
            browser.inside.reset();
            pacer.wait();
        }
    }

    // How many refreshes each frame from `from` on stays on the screen.
    std::vector<long> spans(std::size_t from) const {
        std::vector<long> result;
        for (std::size_t i = from; i + 1 < shown_at.size(); ++i) {
            result.push_back(shown_at[i + 1] - shown_at[i]);
        }
        return result;
    }
    double fps(std::size_t from) const {
        const std::chrono::duration<double> took = presents.back() - presents[from];
        return static_cast<double>(presents.size() - 1 - from) / took.count();
    }
};

constexpr int FRAMES = 3000;
constexpr std::size_t SETTLED = 60;  // frames in which the refresh is measured

struct DisplayCase {
    const char* name;
    Duration period;
    long refreshes_a_frame;  // each frame's, all through
    Duration latest_callback = 1500us;
};

}  // namespace

// Each frame is on the screen for the same whole number of refreshes: at
// 60 Hz no refresh shows the previous picture again and none is skipped, and
// the game runs at the display's own rate.
TEST(RefreshWait, FollowsADisplayWhoseRefreshesDivideTheBudget) {
    const DisplayCase cases[] = {
        {"60 Hz", std::chrono::nanoseconds(16'666'667), 1},
        {"60 Hz as headless Chromium ticks", std::chrono::nanoseconds(16'666'000), 1},
        {"59.94 Hz", std::chrono::nanoseconds(16'683'350), 1},
        {"120 Hz", std::chrono::nanoseconds(8'333'333), 2},
        {"60 Hz on a busy page: callbacks up to 12 ms late", std::chrono::nanoseconds(16'666'667),
         1, 12ms},
    };
    for (const DisplayCase& display : cases) {
        SCOPED_TRACE(display.name);
        Browser browser{display.period, display.latest_callback};
        const Played run(browser, FRAMES);
        const auto spans = run.spans(SETTLED);
        const auto uneven = std::count_if(spans.begin(), spans.end(), [&](long span) {
            return span != display.refreshes_a_frame;
        });
        EXPECT_EQ(uneven, 0) << "frames not shown for " << display.refreshes_a_frame
                             << " refreshes, of " << spans.size();
        const double refresh_rate = 1.0 / std::chrono::duration<double>(display.period).count();
        EXPECT_NEAR(run.fps(SETTLED), refresh_rate / static_cast<double>(display.refreshes_a_frame),
                    0.05);
    }
}

// Where a whole number of refreshes is not the budget, the waits end on
// their deadlines: 60 FPS, not more, each frame shown for as many refreshes
// as the refresh allows (2 or 3 of 144 a second).
TEST(RefreshWait, KeepsTheBudgetOnOtherDisplays) {
    struct Case {
        const char* name;
        Duration period;
        long fewest;
        long most;
    };
    const Case cases[] = {
        {"144 Hz", std::chrono::nanoseconds(6'944'444), 2, 3},
        {"unlimited: 1000 refreshes a second", 1ms, 0, FRAMES},
        {"90 Hz", std::chrono::nanoseconds(11'111'111), 1, 2},
    };
    for (const Case& display : cases) {
        SCOPED_TRACE(display.name);
        Browser browser{display.period};
        const Played run(browser, FRAMES);
        const auto spans = run.spans(SETTLED);
        EXPECT_GE(*std::min_element(spans.begin(), spans.end()), display.fewest);
        EXPECT_LE(*std::max_element(spans.begin(), spans.end()), display.most);
        const double fps = run.fps(SETTLED);
        EXPECT_LE(fps, 60.0);
        EXPECT_GE(fps, 59.7);
        // No time made up: a wait never ends before its deadline.
        for (std::size_t i = SETTLED; i < run.past_deadline.size(); ++i) {
            ASSERT_GE(run.past_deadline[i], Duration::zero()) << "wait " << i;
        }
    }
}

// Out of step, the page notes the refreshes only now and then: a browser
// with its refreshes unlimited (here about 107 a second) draws the page at
// each refresh it notes, which holds the page's thread past many a wait's
// deadline, and that lateness is never made up.
TEST(RefreshWait, WatchesOtherDisplaysOnlyNowAndThen) {
    struct Case {
        const char* name;
        Duration period;
        Duration drawing;
    };
    const Case cases[] = {
        {"unlimited: 107 refreshes a second, each drawing 3 ms",
         std::chrono::nanoseconds(9'345'794), 3ms},
        {"144 Hz, each drawing 2 ms", std::chrono::nanoseconds(6'944'444), 2ms},
    };
    for (const Case& display : cases) {
        SCOPED_TRACE(display.name);
        Browser browser{display.period};
        browser.drawing = display.drawing;
        const Played run(browser, FRAMES);
        const double fps = run.fps(SETTLED);
        EXPECT_LE(fps, 60.0);
        EXPECT_GE(fps, 59.5);
    }
}

// A display whose refreshes stop (a browser holds them back) costs a wait at
// most a refresh past its deadline; the game goes on at its own pace.
TEST(RefreshWait, GoesOnWhenTheRefreshesStop) {
    Browser browser{std::chrono::nanoseconds(16'666'667)};
    browser.refreshes_stop = browser.now + 10s;
    const Played run(browser, FRAMES);
    for (std::size_t i = SETTLED; i < run.past_deadline.size(); ++i) {
        ASSERT_LE(run.past_deadline[i], browser.period + 1ms) << "wait " << i;
    }
    const std::size_t after_stop = 620;  // 10 s of frames and a few more
    EXPECT_NEAR(run.fps(after_stop), 60.0, 0.5);
}

// Until nine refreshes in a row have been seen, waits end on their
// deadlines; then on the refresh nearest them.
TEST(RefreshWait, MeasuresTheRefreshFirst) {
    Browser browser{std::chrono::nanoseconds(8'333'333)};
    RefreshWait wait(browser.display(), budget);
    for (int frame = 0; frame < 10; ++frame) {
        browser.now += 2ms;
        const TimePoint deadline = browser.now + budget;
        wait.wait_until(deadline);
        if (frame < 3) {  // two refreshes a frame: fewer than nine seen so far
            EXPECT_GE(browser.now, deadline);
            EXPECT_LE(browser.now, deadline + 100us);
        }
    }
    const std::chrono::duration<double, std::milli> period = wait.refresh_period();
    EXPECT_NEAR(period.count(), 8.333, 0.001);
    EXPECT_TRUE(wait.in_step());
}

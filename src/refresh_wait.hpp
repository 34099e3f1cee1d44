#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// A wait that ends in step with the display's refreshes where the display
// refreshes a whole number of times in each frame's budget (60 Hz or 120 Hz
// for a 60 FPS budget): it ends on the refresh nearest the deadline, so that
// each frame is presented for the same whole number of refreshes and none is
// shown twice or skipped. Elsewhere (144 Hz, a browser that refreshes as fast
// as it can, a display that does not refresh the page now) it ends on the
// deadline itself, and each picture is shown at the refresh that follows it.
//
// In step the page notes every refresh; out of step only a few refreshes
// every WATCH_EVERY, enough to measure them again (the display may have come
// into step): with its refreshes unlimited, a browser that draws the page at
// every refresh (a hundred times a second or more) holds the page's thread
// past many a wait's deadline.
//
// The pacer's rules hold either way: the next budget is counted from the
// wait's end. In step, a wait ends on the refresh nearest its deadline as
// counted from the refresh the last wait ended on (half a refresh before it
// at most, a refresh after it at most), and the game runs at the display's
// own rate, which is then within 1 % of the budget's; out of step it never
// ends before its deadline.
class RefreshWait {
public:
    using Clock = std::chrono::steady_clock;

    struct Display {
        // The times of the refreshes the page has noted since `after`,
        // oldest first.
        std::function<std::vector<Clock::time_point>(Clock::time_point after)> refreshes_since;
        // Has the page note the next `count` refreshes at least, whether a
        // wait asks for them or not. Each refresh noted costs the page a
        // drawing of itself, which holds its thread meanwhile.
        std::function<void(int count)> watch_refreshes;
        // Blocks until the display's next refresh or `until`, whichever
        // comes first: the refresh's time, or nothing once `until` has come.
        std::function<std::optional<Clock::time_point>(Clock::time_point until)> next_refresh;
        // Blocks until `deadline` and returns as soon after it as it can.
        std::function<void(Clock::time_point deadline)> wait_until;
        // What the display's clock reads now.
        std::function<Clock::time_point()> now;
    };

    RefreshWait(Display display, Clock::duration budget);

    void wait_until(Clock::time_point deadline);

    // The display's refresh period as measured from the last refreshes;
    // zero while not known.
    Clock::duration refresh_period() const;
    // Whether waits end on refreshes now.
    bool in_step() const;

private:
    void note(Clock::time_point refresh);
    void wait_in_step(Clock::time_point deadline);
    void watch_now_and_then();

    // The intervals between the last refreshes.
    static constexpr std::size_t INTERVALS_KEPT = 9;

    Display display_;
    Clock::duration budget_;
    std::optional<Clock::time_point> last_refresh_;
    std::array<Clock::duration, INTERVALS_KEPT> intervals_{};
    std::size_t intervals_seen_ = 0;
    // How long after the refresh it ended on the last wait ended (zero when
    // it ended otherwise).
    Clock::duration last_end_lateness_{};
    // When the refreshes were last watched for out of step.
    std::optional<Clock::time_point> last_watch_;
};

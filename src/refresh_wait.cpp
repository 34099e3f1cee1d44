#include "refresh_wait.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The most refreshes a frame may span for the waits to follow them: a
// display up to 240 Hz for 60 FPS.
constexpr long MOST_REFRESHES_A_FRAME = 4;

// How far a whole number of refreshes may be from the budget for the game to
// follow the display: 1 %, so that the game runs between 59.4 and 60.6 FPS
// in step with a display refreshing at 59.4 to 60.6 Hz.
constexpr double STEP_TOLERANCE = 0.01;

// A display whose last refresh is older than this many periods is not
// refreshing the page now (the browser holds its refreshes back).
constexpr int PERIODS_WITHOUT_A_REFRESH = 3;

// In step, each wait has the page note the refreshes well past the next
// wait's.
constexpr int REFRESHES_WATCHED_IN_STEP = 4;
// Out of step, the page notes this many refreshes every WATCH_EVERY: more
// than the intervals the period is measured from.
constexpr int REFRESHES_WATCHED_NOW_AND_THEN = 12;
constexpr auto WATCH_EVERY = std::chrono::seconds(2);

}  // namespace

RefreshWait::RefreshWait(Display display, Clock::duration budget)
    : display_(std::move(display)), budget_(budget) {}

RefreshWait::Clock::duration RefreshWait::refresh_period() const {
    if (intervals_seen_ < INTERVALS_KEPT) {
        return Clock::duration::zero();
    }
    std::array<Clock::duration, INTERVALS_KEPT> sorted = intervals_;
    const auto middle = sorted.begin() + INTERVALS_KEPT / 2;
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

bool RefreshWait::in_step() const {
    const auto period = refresh_period();
    if (period <= Clock::duration::zero() ||
        display_.now() - *last_refresh_ > PERIODS_WITHOUT_A_REFRESH * period) {
        return false;
    }
    const double refreshes =
        static_cast<double>(budget_.count()) / static_cast<double>(period.count());
    const long whole = std::lround(refreshes);
    return whole >= 1 && whole <= MOST_REFRESHES_A_FRAME &&
           std::abs(refreshes - static_cast<double>(whole)) <= STEP_TOLERANCE * refreshes;
}

void RefreshWait::note(Clock::time_point refresh) {
    if (last_refresh_ && refresh <= *last_refresh_) {
        return;
    }
    if (last_refresh_) {
        intervals_[intervals_seen_ % INTERVALS_KEPT] = refresh - *last_refresh_;
        ++intervals_seen_;
    }
    last_refresh_ = refresh;
}

void RefreshWait::wait_until(Clock::time_point deadline) {
    for (const auto refresh :
         display_.refreshes_since(last_refresh_.value_or(Clock::time_point::min()))) {
        note(refresh);
    }
    if (in_step()) {
        display_.watch_refreshes(REFRESHES_WATCHED_IN_STEP);
        wait_in_step(deadline);
    } else {
        watch_now_and_then();
        last_end_lateness_ = Clock::duration::zero();
        display_.wait_until(deadline);
    }
}

void RefreshWait::watch_now_and_then() {
    const auto now = display_.now();
    if (!last_watch_ || now - *last_watch_ >= WATCH_EVERY) {
        display_.watch_refreshes(REFRESHES_WATCHED_NOW_AND_THEN);
        last_watch_ = now;
    }
}

// Ends on the first refresh at or after half a period before the deadline:
// the one nearest it. The deadline counts from the moment the last wait
// ended, which on a busy page is well after the refresh it ended on (the
// browser runs a refresh's callbacks late); that lateness is taken off the
// deadline, so that the refreshes are counted from the refresh itself and
// only the refreshes' own times decide. Where none has come by a period past
// the deadline (the browser has stopped refreshing the page), the wait ends
// there.
void RefreshWait::wait_in_step(Clock::time_point deadline) {
    const auto half_period = refresh_period() / 2;
    const auto on_the_refreshes = deadline - std::min(last_end_lateness_, half_period);
    last_end_lateness_ = Clock::duration::zero();
    while (const auto refresh = display_.next_refresh(deadline + refresh_period())) {
        note(*refresh);
        if (*refresh >= on_the_refreshes - half_period) {
            last_end_lateness_ = display_.now() - *refresh;
            return;
        }
    }
}

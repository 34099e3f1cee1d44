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

// Where the wait ends on the deadline: up to this long before it, the
// refreshes are no longer waited for (their time is measured, not waited
// on), so that a late refresh cannot make the wait late.
constexpr auto PRECISE_PART = std::chrono::milliseconds(3);

}  // namespace

RefreshWait::RefreshWait(Display display, Clock::duration budget)
    : display_(std::move(display)), budget_(budget) {}

RefreshWait::Clock::duration RefreshWait::refresh_period() const {
    if (intervals_seen_ < 3) {
        return Clock::duration::zero();
    }
    const std::size_t count = std::min(intervals_seen_, INTERVALS_KEPT);
    std::array<Clock::duration, INTERVALS_KEPT> sorted = intervals_;
    auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(sorted.begin(), middle, sorted.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
}

bool RefreshWait::in_step() const {
    const auto period = refresh_period();
    if (period <= Clock::duration::zero()) {
        return false;
    }
    const double refreshes = static_cast<double>(budget_.count()) /
                             static_cast<double>(period.count());
    const long whole = std::lround(refreshes);
    return whole >= 1 && whole <= MOST_REFRESHES_A_FRAME &&
           std::abs(refreshes - static_cast<double>(whole)) <= STEP_TOLERANCE * refreshes;
}

void RefreshWait::note(Clock::time_point refresh) {
    if (last_refresh_) {
        intervals_[intervals_seen_ % INTERVALS_KEPT] = refresh - *last_refresh_;
        ++intervals_seen_;
    }
    last_refresh_ = refresh;
}

void RefreshWait::forget_refreshes() {
    last_refresh_.reset();
    intervals_seen_ = 0;
}

void RefreshWait::wait_until(Clock::time_point deadline) {
    if (in_step()) {
        wait_in_step(deadline);
    } else if (refresh_period() > Clock::duration::zero()) {
        wait_for_the_deadline(deadline);
    } else {
        measure_the_refresh(deadline);
    }
}

// While the refresh is not known: the refreshes that come up to just before
// the deadline are measured; where any came, the wait goes on to the first
// refresh at or after the deadline (at most half a budget past it), so that
// the refreshes of the wait come one after another and their intervals are
// the period. Where none came, the display is not refreshing the page: the
// wait ends on the deadline.
void RefreshWait::measure_the_refresh(Clock::time_point deadline) {
    bool refreshing = false;
    while (const auto refresh = display_.next_refresh(deadline - PRECISE_PART)) {
        note(*refresh);
        refreshing = true;
    }
    if (!refreshing) {
        display_.wait_until(deadline);
        return;
    }
    while (const auto refresh = display_.next_refresh(deadline + budget_ / 2)) {
        note(*refresh);
        if (*refresh >= deadline) {
            return;
        }
    }
}

// Ends on the first refresh at or after half a period before the deadline:
// the one nearest it. A display that stops refreshing (the browser holds back
// a page's refreshes in some states) lets the wait end half a period past the
// deadline, and the refresh is measured anew.
void RefreshWait::wait_in_step(Clock::time_point deadline) {
    const auto half_period = refresh_period() / 2;
    for (;;) {
        const auto refresh = display_.next_refresh(deadline + half_period);
        if (!refresh) {
            forget_refreshes();
            return;
        }
        note(*refresh);
        if (*refresh >= deadline - half_period) {
            return;
        }
    }
}

// Measures the refreshes that come on the way, up to just before the
// deadline (the period may change: another display, another rate), then
// waits for the deadline itself.
void RefreshWait::wait_for_the_deadline(Clock::time_point deadline) {
    const auto measured_until = deadline - PRECISE_PART;
    while (const auto refresh = display_.next_refresh(measured_until)) {
        note(*refresh);
    }
    display_.wait_until(deadline);
}

/*
 * Blocks for whole seconds, in one wait or in short slices with a callback before each, unless a
 * replacement is set.
 */
#include "sleep.hpp"

#include "wait.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr auto MEANWHILE_INTERVAL = std::chrono::milliseconds(10);

std::function<void(int)>& sleeper() {
    static std::function<void(int)> replacement;
    return replacement;
}

}  // namespace

void sleep_seconds(int seconds, const std::function<void()>& meanwhile) {
    // A replacement takes over the whole call, so meanwhile does not run.
    if (sleeper()) {
        sleeper()(seconds);
        return;
    }
    if (!meanwhile) {
        wait_about(std::chrono::seconds(seconds));
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        meanwhile();
        // Rounded up, so that 0.3 ms left waits 1 ms rather than zero; 25 ms left is capped at 10.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        wait_about(std::min(left, MEANWHILE_INTERVAL));
    }
}

std::function<void(int)> replace_sleep_for_testing(std::function<void(int)> replacement) {
    return std::exchange(sleeper(), std::move(replacement));
}

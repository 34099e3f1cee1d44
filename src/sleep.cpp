#include "sleep.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr auto MEANWHILE_INTERVAL = std::chrono::milliseconds(10);

std::function<void(int)>& sleeper() {
    static std::function<void(int)> replacement;
    return replacement;
}

}  // namespace

void sleep_seconds(int seconds, const std::function<void()>& meanwhile) {
    if (sleeper()) {
        sleeper()(seconds);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (!meanwhile) {
        std::this_thread::sleep_until(end);
        return;
    }
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        meanwhile();
        std::this_thread::sleep_until(std::min(end, now + MEANWHILE_INTERVAL));
    }
}

void replace_sleep_for_testing(std::function<void(int)> replacement) {
    sleeper() = std::move(replacement);
}

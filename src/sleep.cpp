#include "sleep.hpp"

#include <chrono>
#include <thread>
#include <utility>

namespace {

std::function<void(int)>& sleeper() {
    static std::function<void(int)> replacement;
    return replacement;
}

}  // namespace

void sleep_seconds(int seconds) {
    if (sleeper()) {
        sleeper()(seconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void replace_sleep_for_testing(std::function<void(int)> replacement) {
    sleeper() = std::move(replacement);
}

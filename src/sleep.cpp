#include "sleep.hpp"

#include "sleep_platform.hpp"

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
    sleep_on_platform(seconds);
}

void replace_sleep_for_testing(std::function<void(int)> replacement) {
    sleeper() = std::move(replacement);
}

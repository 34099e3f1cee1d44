#include "sleep_platform.hpp"

#include <chrono>
#include <thread>

void platform_sleep_seconds(int seconds) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

#include "sleep_platform.hpp"

#include <thread>

void sleep_on_platform(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

#pragma once

#include <chrono>

// The platform's own blocking sleep (sleep_<platform>.cpp, chosen by CMake);
// the game calls it through sleep_seconds.
void sleep_on_platform(std::chrono::milliseconds duration);

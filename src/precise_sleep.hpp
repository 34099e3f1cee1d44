#pragma once

#include <chrono>

// Sleeps until `deadline` on the steady clock, as close to it as the
// platform allows; the frame pacer's wait. One source per platform
// (precise_sleep_posix.cpp, precise_sleep_web.cpp), chosen by the build.
void precise_sleep_until(std::chrono::steady_clock::time_point deadline);

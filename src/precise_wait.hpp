#pragma once

#include <chrono>

// Blocks the calling thread until `deadline` on the steady clock and returns
// as soon after it as the platform allows. A plain sleep wakes later than
// asked, by a varying amount, so each platform's version ends its wait in
// finer steps of its own (precise_wait_<platform>.cpp, chosen by CMake).
void precise_wait_until(std::chrono::steady_clock::time_point deadline);

#pragma once

#include <chrono>

// The platform's ways of blocking the calling thread (wait_<platform>.cpp,
// chosen by CMake). The frame pacer and the game's pauses wait only through
// these.

// Blocks until `deadline` on the steady clock and returns as soon after it as
// the platform allows. A plain sleep wakes later than asked, by a varying
// amount, so each platform ends this wait in finer steps of its own.
void wait_until(std::chrono::steady_clock::time_point deadline);

// Blocks for about `duration`, at no cost in processor time: it may wake a
// little late, which a pause of seconds does not notice.
void wait_about(std::chrono::milliseconds duration);

#pragma once

#include <chrono>

// Busy-waits until `deadline` on the steady clock, hinting the processor
// that it spins; for the last fraction of a millisecond of a wait.
void spin_until(std::chrono::steady_clock::time_point deadline);

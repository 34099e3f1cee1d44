#include "sleep_platform.hpp"

#include <windows.h>

// Straight to the kernel: winpthreads' sleep_for would only end up here after
// converting the time to its own units.
void sleep_on_platform(int seconds) { Sleep(static_cast<DWORD>(seconds) * 1000U); }

#pragma once

#include <cstdint>

// CPU time (user and system) this process has used so far, in nanoseconds
// (process_cpu_<platform>.cpp, chosen by CMake).
std::int64_t process_cpu_ns();

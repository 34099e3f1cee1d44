// Built for Windows (scripts/bench-windows).
#include "process_cpu.hpp"

#include <windows.h>

std::int64_t process_cpu_ns() {
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        // A failed query reads as 0 ns, not as an error.
        return 0;
    }
    // FILETIMEs count 100-nanosecond units.
    const auto ns = [](const FILETIME& t) {
        // Widened to 64 bits first, as shifting a 32-bit value by 32 is undefined; 10,000 units
        // give 1,000,000 ns.
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                         t.dwLowDateTime) * 100;
    };
    return ns(kernel) + ns(user);
}

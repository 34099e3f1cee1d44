#include "spin_wait.hpp"

namespace {

// Marks a spin-wait to the processor, without leaving the CPU: a yield to the
// scheduler in this loop let any other runnable task keep the CPU for a whole
// time slice, milliseconds past the deadline.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

}  // namespace

void spin_until(std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        cpu_relax();
    }
}

// Pacing precision: the game's FramePacer against two common peers (one where
// SDL2_gfx is not built), each
// holding a loop with about 2 ms of busy work per frame to 60 frames a
// second. Every frame is stamped with CLOCK_MONOTONIC; the figures cover 600
// frames after 60 warm-up frames.

#include "bench_support.hpp"
#include "process_cpu.hpp"
#include "sdl_gfx_peer.hpp"

#include "constants.hpp"
#include "frame_pacer.hpp"

#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WARM_UP_FRAMES = 60;
constexpr int MEASURED_FRAMES = 600;
constexpr std::int64_t WORK_NS = 2'000'000;
constexpr double BUDGET_NS = 1e9 / FPS;

std::int64_t clock_ns(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Time this thread spent runnable but waiting for a CPU held by another task
// (the second field of schedstat): what no pacer can make up for.
double run_queue_wait_ms() {
    std::ifstream schedstat("/proc/thread-self/schedstat");
    double on_cpu_ns = 0;
    double waiting_ns = 0;
    return schedstat >> on_cpu_ns >> waiting_ns ? waiting_ns / 1e6 : 0.0;
}

// Time every CPU of a virtual machine was runnable but held back by its host
// (the steal field of /proc/stat, in clock ticks): on a virtual machine, the
// measure of whether the machine under the guest was idle. It includes a
// halted CPU's wake-up that the host is slow to run. 0 where it cannot be read
// (Windows; under Wine the file is Linux's, as for run_queue_wait_ms).
double host_steal_ms() {
    // /proc/stat counts in USER_HZ, 100 a second on every Linux architecture.
    constexpr double ms_per_tick = 10.0;
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double ticks[8] = {};
    stat >> cpu;
    for (double& field : ticks) {
        stat >> field;
    }
    return stat ? ticks[7] * ms_per_tick : 0.0;
}

// Spins for WORK_NS of wall time, as a frame's drawing would keep the CPU
// busy; returns the CPU time it took.
std::int64_t simulated_work() {
    const std::int64_t cpu_start = clock_ns(CLOCK_THREAD_CPUTIME_ID);
    const std::int64_t end = clock_ns(CLOCK_MONOTONIC) + WORK_NS;
    while (clock_ns(CLOCK_MONOTONIC) < end) {
    }
    return clock_ns(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
}

struct Peer {
    const char* name;
    std::function<Pacing()> make;
    bool is_ours;
};

Pacing frame_pacer() {
    auto pacer = std::make_shared<FramePacer>();
    return {[] {}, [pacer] { pacer->wait(); }};
}

// 1000/FPS rounded down to whole milliseconds, less what the frame took.
Pacing whole_millisecond_delay() {
    auto frame_start_ticks = std::make_shared<Uint32>(0);
    return {[frame_start_ticks] { *frame_start_ticks = SDL_GetTicks(); },
            [frame_start_ticks] {
                const Uint32 budget_ms = 1000 / FPS;
                const Uint32 elapsed = SDL_GetTicks() - *frame_start_ticks;
                if (elapsed < budget_ms) {
                    SDL_Delay(budget_ms - elapsed);
                }
            }};
}

struct Figures {
    double fps = 0;
    double p50_us = 0;
    double p99_us = 0;
    double max_us = 0;
    double shortest_ms = 0;
    double cpu_total_percent = 0;
    double cpu_pacing_percent = 0;
    double run_queue_wait_ms = 0;
    double host_steal_ms = 0;
};

double percentile(std::vector<double> sorted_values, double fraction) {
    std::sort(sorted_values.begin(), sorted_values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * sorted_values.size()));
    return sorted_values[std::max<std::size_t>(rank, 1) - 1];
}

Figures run(const Peer& peer) {
    Pacing pacing = peer.make();
    std::vector<std::int64_t> stamps;
    stamps.reserve(WARM_UP_FRAMES + MEASURED_FRAMES);
    std::int64_t work_cpu_ns = 0;
    std::int64_t cpu_start_ns = 0;
    double waited_start_ms = 0;
    double steal_start_ms = 0;
    for (int frame = 0; frame < WARM_UP_FRAMES + MEASURED_FRAMES; ++frame) {
        pacing.frame_start();
        const std::int64_t work = simulated_work();
        pacing.wait();
        stamps.push_back(clock_ns(CLOCK_MONOTONIC));
        if (frame == WARM_UP_FRAMES - 1) {
            cpu_start_ns = process_cpu_ns();
            waited_start_ms = run_queue_wait_ms();
            steal_start_ms = host_steal_ms();
        } else if (frame >= WARM_UP_FRAMES) {
            work_cpu_ns += work;
        }
    }
    const std::int64_t cpu_ns = process_cpu_ns() - cpu_start_ns;
    const double waited_ms = run_queue_wait_ms() - waited_start_ms;
    const double stolen_ms = host_steal_ms() - steal_start_ms;

    std::vector<double> errors_us;
    double shortest_ns = std::numeric_limits<double>::infinity();
    for (std::size_t i = WARM_UP_FRAMES; i < stamps.size(); ++i) {
        const auto interval_ns = static_cast<double>(stamps[i] - stamps[i - 1]);
        errors_us.push_back(std::abs(interval_ns - BUDGET_NS) / 1000);
        shortest_ns = std::min(shortest_ns, interval_ns);
    }
    const double wall_ns = static_cast<double>(stamps.back() - stamps[WARM_UP_FRAMES - 1]);
    Figures figures;
    figures.fps = MEASURED_FRAMES * 1e9 / wall_ns;
    figures.p50_us = percentile(errors_us, 0.50);
    figures.p99_us = percentile(errors_us, 0.99);
    figures.max_us = percentile(errors_us, 1.0);
    figures.shortest_ms = shortest_ns / 1e6;
    figures.cpu_total_percent = 100.0 * cpu_ns / wall_ns;
    figures.cpu_pacing_percent = 100.0 * (cpu_ns - work_cpu_ns) / wall_ns;
    figures.run_queue_wait_ms = waited_ms;
    figures.host_steal_ms = stolen_ms;
    return figures;
}

bool meets_targets(const Figures& f) {
    return std::abs(f.fps - 60.0) <= 0.03 && f.p50_us <= 20 && f.p99_us <= 100 &&
           f.cpu_pacing_percent <= 2;
}

// Each figure's median over the rounds.
Figures median_of(const std::vector<Figures>& rounds) {
    const auto median = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures& f : rounds) values.push_back(f.*field);
        return percentile(values, 0.5);
    };
    Figures m;
    m.fps = median(&Figures::fps);
    m.p50_us = median(&Figures::p50_us);
    m.p99_us = median(&Figures::p99_us);
    m.max_us = median(&Figures::max_us);
    m.shortest_ms = median(&Figures::shortest_ms);
    m.cpu_total_percent = median(&Figures::cpu_total_percent);
    m.cpu_pacing_percent = median(&Figures::cpu_pacing_percent);
    m.run_queue_wait_ms = median(&Figures::run_queue_wait_ms);
    m.host_steal_ms = median(&Figures::host_steal_ms);
    return m;
}

void print_line(const std::string& name, const Figures& f) {
    std::printf("%-30s %9.3f %9.1f %9.1f %9.1f %9.3f %9.2f %9.2f %9.1f %9.0f  %s\n", name.c_str(),
                f.fps, f.p50_us, f.p99_us, f.max_us, f.shortest_ms, f.cpu_total_percent,
                f.cpu_pacing_percent, f.run_queue_wait_ms, f.host_steal_ms,
                meets_targets(f) ? "meets all" : "misses");
}

std::string timer_slack() {
    std::ifstream slack("/proc/self/timerslack_ns");
    std::string ns;
    return slack >> ns ? ns + " ns" : "unknown";
}

}  // namespace

// Usage: pacing_bench [ROUNDS [ours]]: ROUNDS (3) runs of each pacer,
// interleaved; "ours" leaves the peers out.
int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool ours_only = argc > 2 && std::string(argv[2]) == "ours";
    if (SDL_Init(SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Peer> peers = {{"FramePacer (the game's)", frame_pacer, true}};
    if (sdl_gfx_available()) {
        peers.push_back({"SDL2_gfx SDL_framerateDelay", sdl_gfx_framerate_delay, false});
    }
    peers.push_back({"SDL_Delay(16 - elapsed ms)", whole_millisecond_delay, false});
    if (ours_only) {
        peers.resize(1);
    }
    std::printf(
        "Pacing %d frames after %d warm-up, %.1f ms busy work a frame, %d round(s), "
        "timer slack %s\n",
        MEASURED_FRAMES, WARM_UP_FRAMES, WORK_NS / 1e6, rounds, timer_slack().c_str());
    std::printf("%-30s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "pacer", "FPS", "p50 us", "p99 us",
                "max us", "min ms", "CPU %", "pacing %", "runq ms", "host ms");
    std::printf(
        "(error = |interval - 1000/60 ms|; min ms = the shortest interval; CPU %% = process\n"
        " CPU per wall second, with the work; pacing %% = the same less the work; runq ms =\n"
        " time the thread waited for a CPU held by another task; host ms = time all the\n"
        " machine's CPUs were held back by a virtual machine's host, 10 ms steps)\n");
    std::vector<std::vector<Figures>> results(peers.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t p = 0; p < peers.size(); ++p) {
            results[p].push_back(run(peers[p]));
            print_line(std::string(peers[p].name) + " #" + std::to_string(round + 1),
                       results[p].back());
        }
    }
    std::printf("medians of %d round(s):\n", rounds);
    for (std::size_t p = 0; p < peers.size(); ++p) {
        const Figures m = median_of(results[p]);
        print_line(peers[p].name, m);
        const std::string measured =
            fixed(m.fps, 3) + " FPS; error p50 " + fixed(m.p50_us, 1) + " us, p99 " +
            fixed(m.p99_us, 1) + " us, max " + fixed(m.max_us, 1) + " us; shortest interval " +
            fixed(m.shortest_ms, 3) + " ms; CPU pacing " + fixed(m.cpu_pacing_percent, 2) +
            " % (with work " + fixed(m.cpu_total_percent, 1) + " %); waited " +
            fixed(m.run_queue_wait_ms, 1) + " ms for a CPU; host held the CPUs " +
            fixed(m.host_steal_ms, 0) + " ms";
        const bool met = meets_targets(m);
        print_row(
            std::string("pacing: ") + peers[p].name, measured,
            "60.00+-0.03 FPS, p50 <= 20 us, p99 <= 100 us, CPU <= 2 %",
            peers[p].is_ours ? (met ? "met" : "MISSED") : (met ? "met (peer)" : "missed (peer)"));
    }
    SDL_Quit();
    return 0;
}

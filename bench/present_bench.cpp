// The cost of presenting the screen at another scale than 1: each present
// copies what changed of the 480x800 screen onto the window, smoothly scaled.
// On SDL's dummy driver (whose window update itself costs nothing), at the
// scale of 1 as shipped (the window's own surface, no copy), 0.9 (a screen a
// little short for 800 rows) and 1.5 (150 % display scaling): the p50 and
// p99 of the present after each race frame and after a whole new screen, and
// the title loop's CPU (draw and present) against the scale of 1.

#include "bench_support.hpp"

#include "constants.hpp"
#include "fakes.hpp"
#include "game.hpp"
#include "media.hpp"
#include "screen.hpp"
#include "sleep.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int WARM_UP_PRESENTS = 100;
constexpr int PRESENTS = 3000;
constexpr int TITLE_FRAMES = 3000;

using Clock = std::chrono::steady_clock;

double process_cpu_us() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct Percentiles {
    double p50_us = 0;
    double p99_us = 0;
};

struct Figures {
    Percentiles race;   // the present after each race frame
    Percentiles whole;  // the present after a fill of the whole screen
    double title_cpu_us = 0;  // one title frame, drawn and presented, on average
};

// The p50 and p99 of `present` timed after each `draw`.
Percentiles time_presents(Screen& screen, const std::function<void()>& draw) {
    for (int i = 0; i < WARM_UP_PRESENTS; ++i) {
        draw();
        screen.present();
    }
    std::vector<double> times;
    times.reserve(PRESENTS);
    for (int i = 0; i < PRESENTS; ++i) {
        draw();
        const auto start = Clock::now();
        screen.present();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 99 / 100]};
}


// A screen presented at `scale` as the game does where the window has that
// size: the dummy driver lets the window be resized to it.
Figures measure(double scale, Game& game) {
    Screen screen;
    if (scale != 1.0) {
        SDL_SetWindowSize(screen.window(), static_cast<int>(std::lround(SCREEN_WIDTH * scale)),
                          static_cast<int>(std::lround(SCREEN_HEIGHT * scale)));
    }
    Figures figures;
    start_endless_race(game);
    figures.race = time_presents(screen, [&] {
        game.run_logic(screen);
        game.display_frame(screen);
    });
    game.menu_on = true;
    bool gray = false;
    figures.whole = time_presents(screen, [&] {
        gray = !gray;
        screen.fill(gray ? GRAY : WHITE);
    });
    const double cpu_start = process_cpu_us();
    for (int i = 0; i < TITLE_FRAMES; ++i) {
        game.display_menu(screen);
        screen.present();
    }
    figures.title_cpu_us = (process_cpu_us() - cpu_start) / TITLE_FRAMES;
    return figures;
}

}  // namespace

int main(int, char**) {
    use_headless_drivers();
    enter_source_dir();
    replace_sleep_for_testing([](int) {});  // no 4-second pause at a race start
    MediaLibraries media;
    Game game;
    const Figures unscaled = measure(1.0, game);
    const auto describe = [](const Percentiles& p) {
        return fixed(p.p50_us, 1) + " / " + fixed(p.p99_us, 1) + " us";
    };
    print_info("present at scale 1 (the window's own surface) after a race frame, p50 / p99",
               describe(unscaled.race));
    print_info("title frame at scale 1, CPU", fixed(unscaled.title_cpu_us, 1) + " us");
    for (const double scale : {0.9, 1.5}) {
        const Figures scaled = measure(scale, game);
        const std::string at = "scale " + fixed(scale, 1) + " (" +
                               std::to_string(std::lround(SCREEN_WIDTH * scale)) + "x" +
                               std::to_string(std::lround(SCREEN_HEIGHT * scale)) + ")";
        print_result("present at " + at + " after a race frame, p50 / p99",
                     describe(scaled.race), "p99 <= 1000 us", scaled.race.p99_us <= 1000);
        print_info("present at " + at + " after a whole new screen, p50 / p99",
                   describe(scaled.whole));
        const double ratio = scaled.title_cpu_us / unscaled.title_cpu_us;
        print_result("title frame at " + at + ", CPU",
                     fixed(scaled.title_cpu_us, 1) + " us (" + fixed(ratio, 2) + " x scale 1)",
                     "<= 2 x scale 1", ratio <= 2);
    }
    return 0;
}

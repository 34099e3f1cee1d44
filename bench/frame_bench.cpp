// The work of one frame, on the dummy drivers with the game's real assets:
// a race frame, its worst case, a title-screen frame, one traffic-car
// placement, the race score's text and the construction of Game, each beside
// a floor (the whole screen filled and presented, nothing else drawn). Also
// reports the audio device's buffer and the mixer's channel count.

#include "bench_support.hpp"

#include "constants.hpp"
#include "fakes.hpp"
#include "game.hpp"
#include "media.hpp"
#include "screen.hpp"
#include "sleep.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int REPETITIONS = 9;
constexpr double MIN_SECONDS_PER_REPETITION = 0.2;

struct Stage {
    Screen screen;
    Game game;
};

Stage* stage = nullptr;


void race_frame(Game& game, Screen& screen) {
    game.run_logic(screen);
    game.display_frame(screen);
    screen.present();
}

// The whole screen filled and presented, nothing else drawn. The colour
// alternates: a fill with the previous fill's colour only repaints what was
// drawn since, which here would be nothing.
void floor_frame(benchmark::State& state) {
    Screen& screen = stage->screen;
    bool gray = false;
    for (auto _ : state) {
        gray = !gray;
        screen.fill(gray ? GRAY : WHITE);
        screen.present();
    }
}

void steady_race_frame(benchmark::State& state) {
    Game& game = stage->game;
    start_endless_race(game);
    for (auto _ : state) {
        race_frame(game, stage->screen);
    }
    if (game.menu_on) {
        state.SkipWithError("the race ended in a crash");
    }
}

// All three traffic cars past the bottom edge at once: each scores and is
// placed again, and placed cars that overlap collide and are placed again.
void worst_race_frame(benchmark::State& state) {
    Game& game = stage->game;
    start_endless_race(game);
    long long placements = 0;
    for (auto _ : state) {
        for (Car& car : game.cars) {
            car.y = SCREEN_HEIGHT + 1;
        }
        const int score_before = game.score;
        race_frame(game, stage->screen);
        // Three cars left the screen; every further 10 points is a collision of two.
        placements += CAR_COUNT + 2 * ((game.score - score_before) / 10 - CAR_COUNT);
    }
    state.counters["placements"] =
        benchmark::Counter(static_cast<double>(placements), benchmark::Counter::kAvgIterations);
    if (game.menu_on) {
        state.SkipWithError("the race ended in a crash");
    }
}

void title_frame(benchmark::State& state) {
    for (auto _ : state) {
        stage->game.display_menu(stage->screen);
        stage->screen.present();
    }
}

void one_placement(benchmark::State& state) {
    Car& car = stage->game.cars[0];
    for (auto _ : state) {
        car.load_random();
    }
}

void score_text(benchmark::State& state) {
    Game& game = stage->game;
    const int score = 120;
    for (auto _ : state) {
        game.draw_text(stage->screen, "Score: " + std::to_string(score), game.font_30, 80, 20,
                       BLACK);
    }
}

void game_construction(benchmark::State& state) {
    for (auto _ : state) {
        auto game = std::make_unique<Game>();
        benchmark::DoNotOptimize(game.get());
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}

struct Median {
    double cpu_us = 0;
    double real_us = 0;
    double placements = 0;
};

// The console table as usual, keeping the medians of the repetitions aside.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred) {
                Median& median = medians[run.run_name.function_name];
                median.cpu_us = run.GetAdjustedCPUTime();
                median.real_us = run.GetAdjustedRealTime();
                const auto placements = run.counters.find("placements");
                if (placements != run.counters.end()) {
                    median.placements = placements->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, Median> medians;
};

void register_benchmarks() {
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> all = {
        {"floor", floor_frame},
        {"race_frame", steady_race_frame},
        {"worst_race_frame", worst_race_frame},
        {"title_frame", title_frame},
        {"load_random", one_placement},
        {"draw_text_score", score_text},
        {"game_construction", game_construction},
    };
    for (const auto& [name, function] : all) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(REPETITIONS)
            ->ReportAggregatesOnly(true)
            ->MinTime(MIN_SECONDS_PER_REPETITION);
    }
}

void report_frames(const std::map<std::string, Median>& medians) {
    const auto found = [&](const char* name) { return medians.count(name) > 0; };
    const auto median = [&](const char* name) { return medians.at(name); };
    const double floor = found("floor") ? median("floor").cpu_us : 0;
    const auto ratio = [&](double cpu_us) { return floor > 0 ? cpu_us / floor : 0.0; };
    const auto describe = [&](const Median& m) {
        return fixed(m.cpu_us, 1) + " us CPU" +
               (floor > 0 ? " (" + fixed(ratio(m.cpu_us), 2) + " x floor)" : std::string());
    };

    if (found("floor")) {
        print_info("floor: whole-screen fill + present, median", fixed(floor, 1) + " us CPU");
    }
    if (found("race_frame")) {
        const Median race = median("race_frame");
        print_result("race frame, median", describe(race), "<= 300 us and <= 4 x floor",
                     race.cpu_us <= 300 && floor > 0 && ratio(race.cpu_us) <= 4);
    }
    if (found("worst_race_frame")) {
        const Median worst = median("worst_race_frame");
        print_result("worst race frame (3 cars re-placed; " + fixed(worst.placements, 2) +
                         " placements on average), median",
                     describe(worst), "<= 1500 us", worst.cpu_us <= 1500);
    }
    const std::vector<std::pair<const char*, const char*>> informative = {
        {"title_frame", "title-screen frame, median"},
        {"load_random", "load_random (one placement), median"},
        {"draw_text_score", "draw_text of the race score, median"},
    };
    for (const auto& [name, figure] : informative) {
        if (found(name)) {
            print_info(figure, describe(median(name)));
        }
    }
    if (found("game_construction")) {
        const Median start = median("game_construction");
        print_result("Game construction (start-up), median",
                     fixed(start.cpu_us / 1000, 2) + " ms CPU, " + fixed(start.real_us / 1000, 2) +
                         " ms wall",
                     "<= 30 ms", start.real_us <= 30'000 && start.cpu_us <= 30'000);
    }
}

std::atomic<int> mixed_bytes{0};

void record_mixed_buffer(void*, Uint8*, int length) {
    mixed_bytes = length;
}

// The buffer size is read from what the mixer actually hands the device:
// the post-mix callback sees one whole buffer at a time.
void report_audio() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!audio_is_open() || Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        print_result("audio device buffer", "audio did not open: " + audio_open_error(),
                     "<= 1024 sample frames", false);
        return;
    }
    Mix_SetPostMix(record_mixed_buffer, nullptr);
    for (int waited_ms = 0; mixed_bytes == 0 && waited_ms < 2000; waited_ms += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Mix_SetPostMix(nullptr, nullptr);
    const int bytes_per_frame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8;
    const int frames = mixed_bytes / bytes_per_frame;
    print_result("audio device buffer",
                 std::to_string(frames) + " sample frames at " + std::to_string(frequency) +
                     " Hz, " + std::to_string(channels) + " ch (" +
                     fixed(1000.0 * frames / frequency, 1) + " ms)",
                 "<= 1024 sample frames", frames > 0 && frames <= 1024);
    const int mixing_channels = Mix_AllocateChannels(-1);
    print_result(
        "mixing channels",
        std::to_string(mixing_channels) + " (four cars' crash, collision and engine sounds: 12)",
        ">= 16", mixing_channels >= 16);
}

}  // namespace

int main(int argc, char** argv) {
    use_headless_drivers();
    enter_source_dir();
    replace_sleep_for_testing([](int) {});  // no 4-second pause at a race start
    benchmark::Initialize(&argc, argv);
    MediaLibraries media;
    report_audio();
    Stage built{Screen{}, Game{}};
    stage = &built;
    register_benchmarks();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    report_frames(reporter.medians);
    stage = nullptr;
    return 0;
}

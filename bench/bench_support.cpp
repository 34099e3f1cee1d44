/*
 * Prepares a benchmark's process, prints its figures and brings a game into a running race. Both
 * print_result and print_info go through print_row, so the rows share one tab-separated layout.
 * The drivers have to be selected before SDL initialises video and audio.
 */
#include "bench_support.hpp"

#include "fakes.hpp"
#include "game.hpp"

#include <SDL_stdinc.h>

#include <cstdio>
#include <stdexcept>
#include <filesystem>

void use_headless_drivers() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void enter_source_dir() {
    std::filesystem::current_path(RCG_SOURCE_DIR);
}

void print_row(const std::string& figure, const std::string& measured, const std::string& target,
               const std::string& verdict) {
    std::printf("RESULT\t%s\t%s\t%s\t%s\n", figure.c_str(), measured.c_str(), target.c_str(),
                verdict.c_str());
    // Piped stdout is block-buffered; flushing keeps finished rows if the benchmark later dies.
    std::fflush(stdout);
}

void print_result(const std::string& figure, const std::string& measured, const std::string& target,
                  bool met) {
    print_row(figure, measured, target, met ? "met" : "MISSED");
}

void print_info(const std::string& figure, const std::string& measured) {
    print_row(figure, measured, "-", "info");
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void start_endless_race(Game& game) {
    press(SDLK_SPACE);
    // Handles the queued key press, so menu_on is checked only afterwards.
    game.process_events();
    if (game.menu_on) {
        throw std::runtime_error("Space did not start a race");
    }
    game.player.x = -game.player.width;
}

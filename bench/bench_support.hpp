#pragma once

#include <string>

class Game;

// Helpers shared by the benchmark programs.

// Selects SDL's dummy video and audio drivers (unless the environment already
// names others) so that a benchmark needs no display and no sound card.
void use_headless_drivers();

// Makes the repository root the working directory, so that resource_path
// finds the game's real assets.
void enter_source_dir();

// Prints one line of the summary table that scripts/bench gathers:
// "RESULT<TAB>figure<TAB>measured<TAB>target<TAB>met|MISSED|info".
void print_result(const std::string& figure, const std::string& measured, const std::string& target,
                  bool met);
// The same with a verdict of the caller's words, such as "missed (peer)".
void print_row(const std::string& figure, const std::string& measured, const std::string& target,
               const std::string& verdict);
// The same, for a figure that has no target.
void print_info(const std::string& figure, const std::string& measured);

// A number with a fixed count of decimals.
std::string fixed(double value, int decimals);

// Starts a race as the player would, then parks the player car just beyond
// the left edge, where no traffic car can reach it: the race then goes on
// for as long as the benchmark runs, with placements and collisions as they
// come, instead of ending in a crash.
void start_endless_race(Game& game);

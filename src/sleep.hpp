#pragma once

#include <functional>

// Blocks the whole program for `seconds` whole seconds.
void sleep_seconds(int seconds);

// For tests only: replace what sleep_seconds does (nullptr restores the real sleep).
void replace_sleep_for_testing(std::function<void(int)> sleeper);

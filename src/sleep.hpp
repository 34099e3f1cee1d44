#pragma once

#include <functional>

// Blocks the whole program for `seconds` whole seconds. `meanwhile`, when
// given, runs every few milliseconds until the time is up.
void sleep_seconds(int seconds, const std::function<void()>& meanwhile = {});

// For tests only: replace what sleep_seconds does (nullptr restores the real
// sleep). Returns the replacement it takes the place of, so that the caller
// can put it back.
std::function<void(int)> replace_sleep_for_testing(std::function<void(int)> sleeper);

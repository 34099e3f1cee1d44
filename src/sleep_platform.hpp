#pragma once

// The platform's own blocking sleep of whole seconds (sleep_<platform>.cpp,
// chosen by CMake); the game calls it through sleep_seconds.
void sleep_on_platform(int seconds);

#pragma once

// The platform's own blocking sleep behind sleep_seconds, one source per
// platform (sleep_posix.cpp, sleep_web.cpp), chosen by the build.
void platform_sleep_seconds(int seconds);

/*
 * Blocks only the calling thread, for at least the given seconds.
 */
#include "sleep_platform.hpp"

#include <chrono>
#include <thread>

void sleep_on_platform(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

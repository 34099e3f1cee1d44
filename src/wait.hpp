#pragma once

#include <chrono>

// The platform's ways of blocking the calling thread (wait_<platform>.cpp,
// chosen by CMake). The frame pacer and the game's pauses wait only through
// these.

// Blocks until `deadline` on the steady clock and returns as soon after it as
// the platform allows. A plain sleep wakes later than asked, by a varying
// amount, so each platform ends this wait in finer steps of its own.
void wait_until(std::chrono::steady_clock::time_point deadline);

// Blocks for about `duration`, at no cost in processor time: it may wake a
// little late, which a pause of seconds does not notice.
void wait_about(std::chrono::milliseconds duration);

// Blocks for as long as the platform holds the game stopped: a browser page
// that is hidden or paused by its host page. Called after each present, so
// that no frame is drawn meanwhile even where the frame's own wait does not
// come (a frame that overran its budget does not wait). Elsewhere the system
// stops the process itself, and this returns at once.
void wait_while_stopped();

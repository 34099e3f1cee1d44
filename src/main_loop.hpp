#pragma once

#include "frame_pacer.hpp"
#include "game.hpp"
#include "screen.hpp"

// Runs the game until a quit request: events, then the title screen or one
// race frame, then present and wait out the frame. A quit request still
// finishes the iteration in which it arrives.
void run_main_loop(Screen& screen, Game& game, FramePacer& clock);

#pragma once

#include <functional>

// One way of pacing a loop: what it does at the start of a frame and how it
// waits at the end. Built afresh for each run, right before its first frame.
struct Pacing {
    std::function<void()> frame_start = [] {};
    std::function<void()> wait;
};

// SDL2_gfx's SDL_framerateDelay as a peer of the game's pacer, where SDL2_gfx
// is built (sdl_gfx_peer.cpp); the Windows build has no SDL2_gfx
// (sdl_gfx_peer_absent.cpp).
bool sdl_gfx_available();
Pacing sdl_gfx_framerate_delay();

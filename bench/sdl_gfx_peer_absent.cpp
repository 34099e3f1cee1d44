/*
 * Substitute without SDL2_gfx: its Pacing has an empty wait, which must not be called.
 */
#include "sdl_gfx_peer.hpp"

bool sdl_gfx_available() { return false; }

Pacing sdl_gfx_framerate_delay() { return {}; }

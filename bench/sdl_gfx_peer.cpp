/*
 * Paces a loop to FPS through SDL2_gfx's frame-rate manager.
 */
#include "sdl_gfx_peer.hpp"

#include "constants.hpp"

#include <SDL2_framerate.h>

#include <memory>

bool sdl_gfx_available() { return true; }

Pacing sdl_gfx_framerate_delay() {
    // Shared because std::function needs copyable closures.
    auto manager = std::make_shared<FPSmanager>();
    SDL_initFramerate(manager.get());
    SDL_setFramerate(manager.get(), FPS);
    return {[] {}, [manager] { SDL_framerateDelay(manager.get()); }};
}

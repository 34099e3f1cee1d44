/*
 * Asks SDL for the window's system information and returns its Wayland connection, or null under
 * another video driver.
 */
#include "sdl_wayland_display.hpp"

#ifndef SDL_VIDEO_DRIVER_WAYLAND
#define SDL_VIDEO_DRIVER_WAYLAND 1
#endif
#include <SDL_syswm.h>

wl_display* sdl_wayland_display(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version, so it must be filled in before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        return nullptr;
    }
    return info.info.wl.display;
}

#pragma once

#include <SDL_video.h>

struct wl_display;

// SDL's connection to the Wayland compositor that `window` is on, or null where the window is
// not on SDL's Wayland driver. A file of its own: SDL's window information brings in Xlib's
// names, which the game's own Font and Screen would clash with.
wl_display* sdl_wayland_display(SDL_Window* window);

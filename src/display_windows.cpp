// Built for Windows.
#include "display.hpp"

#include "display_dpi.hpp"

#include <SDL_hints.h>
#include <SDL_video.h>

#include <windows.h>

Uint32 picture_pixel_format() {
    return SDL_PIXELFORMAT_ARGB8888;
}

// Per-monitor v2, as the application manifest declares too (the manifest
// covers the process before SDL starts; the hint tells SDL itself): without
// it Windows stretches the 480x800 bitmap to 720x1200 at 150 %, blurred and
// taller than most screens.
void declare_dpi_awareness() {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

bool game_sizes_its_window() {
    return true;
}

double display_scale_factor(SDL_Window* window) {
    return sdl_dpi_scale(SDL_GetWindowDisplayIndex(window));
}

int present_window_surface(SDL_Window* window, SDL_Surface*, const std::vector<SDL_Rect>&) {
    return SDL_UpdateWindowSurface(window);
}

Uint32 opaque_fill_value(const SDL_PixelFormat&, Uint32 mapped) {
    return mapped;
}

void make_blended_area_opaque(SDL_Surface&, const SDL_Rect&) {}

// GDI may still hold the last copy to the window in its batch, and Wine puts a
// window's drawing on the screen only when its thread looks at its message
// queue: so flush the batch and look, leaving every message where it is for
// SDL.
void deliver_presented_picture() {
    GdiFlush();
    MSG untouched;
    PeekMessageW(&untouched, nullptr, 0, 0, PM_NOREMOVE);
}

// A Windows program has no connection to a display server to lose, and its
// focus comes from the system alone.
void guard_display_connection(SDL_Window*) {}

bool display_connection_lost() {
    return false;
}

void fail_if_display_lost() {}

bool on_the_named_screen(SDL_Window*) {
    return true;
}

std::optional<std::string> keep_sdl_off_unusable_displays() {
    return std::nullopt;
}

bool usable_area_of(int display_index, SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(display_index, &usable) == 0;
}

bool placed_by_its_opening_size() {
    return false;
}

double pixels_per_point(int) {
    return 1.0;
}

#include "display.hpp"

#include <SDL_video.h>

void declare_dpi_awareness() {}

// The page scales the canvas to the browser window (web/index.html).
bool game_sizes_its_window() {
    return false;
}

double display_scale_factor(SDL_Window*) {
    return 1.0;
}

void deliver_presented_picture() {}

// A page draws into its browser, which it cannot lose while it runs.
void guard_display_connection(SDL_Window*) {}

bool display_connection_lost() {
    return false;
}

void fail_if_display_lost() {}

bool on_the_named_screen(SDL_Window*) {
    return true;
}

std::string keep_sdl_off_unusable_displays() {
    return "";
}

bool usable_area_of(int display_index, SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(display_index, &usable) == 0;
}

bool placed_by_its_opening_size() {
    return false;
}

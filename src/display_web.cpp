// Built for the browser (Emscripten).
#include "display.hpp"

void declare_dpi_awareness() {}

// The page scales the canvas to the browser window (web/index.html).
bool game_sizes_its_window() {
    return false;
}

double display_scale_factor(int) {
    return 1.0;
}

void deliver_presented_picture() {}

// A page draws into its browser, which it cannot lose while it runs.
void guard_display_connection(SDL_Window*) {}

bool display_connection_lost() {
    return false;
}

bool on_the_named_screen(SDL_Window*) {
    return true;
}

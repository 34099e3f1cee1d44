#include "display.hpp"

// X11 reports no scale factor of its own: SDL's DPI there comes from the
// screen's claimed physical size, which says nothing of how big the desktop
// draws things.
void declare_dpi_awareness() {}

bool game_sizes_its_window() {
    return true;
}

double display_scale_factor(int) {
    return 1.0;
}

void deliver_presented_picture() {}

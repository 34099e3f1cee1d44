/*
 * Turns a display's horizontal DPI into a drawing scale: 144 gives 1.5.
 */
#include "display_dpi.hpp"

#include <SDL_video.h>

double sdl_dpi_scale(int display_index) {
    float horizontal_dpi = 0.0f;
    // SDL_GetWindowDisplayIndex gives a negative index on failure.
    if (display_index < 0 ||
        SDL_GetDisplayDPI(display_index, nullptr, &horizontal_dpi, nullptr) != 0 ||
        horizontal_dpi <= 0.0f) {
        return 1.0;
    }
    return horizontal_dpi / UNSCALED_DPI;
}

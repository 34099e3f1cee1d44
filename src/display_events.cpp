/*
 * Refills SDL's event queue after checking that the display connection holds.
 */
#include "display_events.hpp"

#include "display.hpp"

#include <SDL_events.h>

void pump_display_events() {
    fail_if_display_lost();
    SDL_PumpEvents();
}

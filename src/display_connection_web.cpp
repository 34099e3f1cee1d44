#include "display_connection.hpp"

// A page draws into its browser, which it cannot lose while it runs.
void guard_display_connection(SDL_Window*) {}

bool display_connection_lost() {
    return false;
}

bool on_the_named_screen(SDL_Window*) {
    return true;
}

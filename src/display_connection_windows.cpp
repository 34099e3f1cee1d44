#include "display_connection.hpp"

// A Windows program has no connection to a display server to lose, and its
// focus comes from the system alone.
void guard_display_connection(SDL_Window*) {}

bool display_connection_lost() {
    return false;
}

bool on_the_named_screen(SDL_Window*) {
    return true;
}

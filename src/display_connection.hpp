#pragma once

#include <SDL_video.h>

// What the desktop may do to the game's connection to its display
// (display_connection_<platform>.cpp, chosen by CMake).

// Once the window is open: the loss of the connection to the display (an X
// server that goes away) ends the game with the fatal report, and focus
// changes that another program forges are dropped before SDL spends a round
// trip to the display on each of them.
void guard_display_connection(SDL_Window* window);

// False when `window` did not open on the screen that the system names for
// new windows (on an X server of several screens, the one DISPLAY names); SDL
// has then been told to describe that screen alone, so that a window opened
// after its video has started again goes there.
bool on_the_named_screen(SDL_Window* window);

// True once the connection to the display has been lost: no message box can
// be shown on it any more.
bool display_connection_lost();

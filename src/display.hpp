#pragma once

#include <SDL_video.h>

// How the platform's display treats the game's window (display_<platform>.cpp,
// chosen by CMake).

// Asks the system to leave the window's pixels unscaled, so that the game
// picks the window's size in the display's own pixels. Called before SDL's
// video starts.
void declare_dpi_awareness();

// Whether the game sizes its window for the display it opens on: not in a
// browser, where the page scales the canvas.
bool game_sizes_its_window();

// The scale factor (1.5 at 150 %) of the display that `window` is on; 1
// where the system reports none.
double display_scale_factor(SDL_Window* window);

// Makes sure a picture just copied to the window reaches the screen now, not
// at the next call into the window system: called before the game pauses, so
// that the crash picture stays up through the pause that follows it.
void deliver_presented_picture();

// What the desktop may do to the game's connection to its display.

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

#pragma once

// How the platform's display treats the game's window (display_<platform>.cpp,
// chosen by CMake).

// Asks the system to leave the window's pixels unscaled, so that the game
// picks the window's size in the display's own pixels. Called before SDL's
// video starts.
void declare_dpi_awareness();

// Whether the game sizes its window for the display it opens on: not in a
// browser, where the page scales the canvas.
bool game_sizes_its_window();

// The display's own scale factor (1.5 at 150 %); 1 where the system reports
// none.
double display_scale_factor(int display_index);

// Makes sure a picture just copied to the window reaches the screen now, not
// at the next call into the window system: the crash picture must stay up
// through the pause that follows it.
void deliver_presented_picture();

#pragma once

#include <SDL_video.h>

#include <optional>
#include <string>

// What the game knows of a Wayland compositor that SDL's Wayland driver talks
// to. The game calls libwayland-client through a copy it loads itself or the
// one SDL has loaded, and links to no Wayland library: a game with SDL built
// in then needs nothing beyond the C library, and starts where there is no
// Wayland at all.

// Before SDL's video starts: where SDL may pick its Wayland driver (none is
// asked for, or Wayland is) and the compositor it would connect to offers no
// seat, which SDL 2's Wayland driver crashes on at start, SDL is told to use
// its X11 driver instead, and so are the failure boxes. Returns why, for the
// report where X11 does not start either; nothing where nothing was changed.
std::optional<std::string> keep_sdl_off_a_seatless_compositor();

// Whether SDL's video runs on its Wayland driver.
bool on_wayland();

// The scale of Wayland output `display_index` where SDL sizes its windows and
// outputs in the output's own pixels, as SDL 3 does under sdl2-compat (its
// hint SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY): a window is then as many pixels
// as it is big, as on an X display, and the game makes it as big as the
// output's scale asks itself. 1 where SDL sizes windows in the output's
// logical pixels (SDL 2's own Wayland driver), or off Wayland.
double wayland_pixel_scale(int display_index);

// Whether display `display_index` is a Wayland compositor's output that SDL
// knows only the whole of: under SDL's Wayland driver, or under its X11
// driver through XWayland where the compositor's window manager tells no
// work area (GNOME's tells one). Such a compositor also places a new window
// by the size it opens at (weston centres it with its frame, XWayland's too),
// and leaves it there when the game asks to move it.
bool on_a_whole_wayland_output(int display_index);

// The usable area of display `display_index` for the game's window, where it
// is a Wayland compositor's output: SDL's Wayland driver reports the whole
// output, and so does its X11 driver through XWayland where the compositor's
// window manager tells no work area. Room is then left for a top bar or a
// panel (GNOME's 32 pixels, KDE's 44 with its gap, weston's 32, a sway bar's
// 24) and for the part of a title bar that libdecor or the compositor draws
// beyond the 32 pixels the fit allows for any frame (libdecor's own is 37).
// Any other area is returned as it is.
SDL_Rect without_wayland_panels(int display_index, const SDL_Rect& usable);

// Once the window is open: notes SDL's connection to the compositor, where
// the window is on Wayland.
void watch_wayland_connection(SDL_Window* window);

// Whether SDL's connection to the compositor has broken (the compositor went
// away, or closed the connection). SDL turns a broken connection into a quit
// request, just as it does the player's closing the window.
bool wayland_connection_lost();

// The fatal report of the broken connection.
std::string wayland_connection_lost_report();

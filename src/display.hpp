#pragma once

#include <SDL_video.h>

#include <optional>
#include <string>
#include <vector>

// How the platform's display treats the game's window (display_<platform>.cpp,
// chosen by CMake).

// Asks the system to leave the window's pixels unscaled, so that the game
// picks the window's size in the display's own pixels. Called before SDL's
// video starts.
void declare_dpi_awareness();

// The pixel format, with alpha, whose colour channels lie in the order of the
// window surface's, so that a picture blends onto the screen without a
// conversion of each pixel: XRGB8888 on desktops, XBGR8888 in a browser's
// canvas.
Uint32 picture_pixel_format();

// Whether the game sizes its window for the display it opens on: not in a
// browser, where the page scales the canvas.
bool game_sizes_its_window();

// The scale factor (1.5 at 150 %) of the display that `window` is on; 1
// where the system reports none.
double display_scale_factor(SDL_Window* window);

// The display's usable area for windows, where SDL tells one: on Wayland,
// where SDL reports the whole output, less what panels take there.
bool usable_area_of(int display_index, SDL_Rect& usable);

// Whether the desktop places the window by the size it opens at, and the
// game cannot move it afterwards: a Wayland compositor centres a floating
// window by its first size (an X window through XWayland too), and a window
// that shrinks later stays where a window of the first size would have gone
// (under sway's bar, 480x800 on a 768-pixel output).
bool placed_by_its_opening_size();

// How many of display `display_index`'s pixels make one of the points in which
// its compositor sizes and places windows, where SDL sizes the game's window
// in the display's own pixels all the same (sdl2-compat on a scaled Wayland
// output: 2 at 200 %); the window then opens at that scale, and is made a
// whole number of points. 1 elsewhere: a compositor that SDL gives the
// window's size in points scales the window itself.
double pixels_per_point(int display_index);

// Shows the window's own surface, of which only the areas `changed` have been
// drawn on since the last present: SDL_UpdateWindowSurface on desktops. In a
// browser the page's canvas takes them straight from the surface's memory,
// with no copy in JavaScript and no turn of the browser after it (the game's
// wait that follows gives the page its turn). Returns 0, or -1 with SDL's
// error set.
int present_window_surface(SDL_Window* window, SDL_Surface* surface,
                           const std::vector<SDL_Rect>& changed);

// What a fill writes for `mapped`, a colour SDL mapped to the surface's
// `format`: `mapped` itself on desktops. A browser's canvas takes the fourth
// byte of each pixel, unused in the surface's format, for alpha: there the
// fill writes it opaque, so that what the fills draw needs no pass of its own
// before it is shown.
Uint32 opaque_fill_value(const SDL_PixelFormat& format, Uint32 mapped);

// Called once a picture has been blended onto the surface over `area`: does
// nothing on desktops. In a browser the blend leaves that fourth byte less
// than opaque where the picture is translucent, and it is made opaque here,
// while the area's pixels are still in the cache.
void make_blended_area_opaque(SDL_Surface& surface, const SDL_Rect& area);

// Makes sure a picture just copied to the window reaches the screen now, not
// at the next call into the window system: called before the game pauses, so
// that the crash picture stays up through the pause that follows it.
void deliver_presented_picture();

// What the desktop may do to the game's connection to its display.

// Before SDL's video starts: where SDL would pick a display that its driver
// is known to crash on (for SDL 2, a Wayland compositor without a seat), SDL
// is told to use another. Returns why, for the report where no other display
// answers; nothing where nothing was changed.
std::optional<std::string> keep_sdl_off_unusable_displays();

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

// Throws the fatal report of the lost connection where it has been lost:
// SDL makes a quit request of a broken connection to a Wayland compositor,
// as it does of the player's closing the window, and a present on it may
// fail before that request is seen.
void fail_if_display_lost();

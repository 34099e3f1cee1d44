#pragma once

#include <SDL_rect.h>

// How big the window is made for the display it opens on, and where the
// SCREEN_WIDTH by SCREEN_HEIGHT screen goes in a window of any size. The game
// always draws in screen pixels; only the presentation is scaled.

struct Size {
    int width = 0;
    int height = 0;
};

inline bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(Size a, Size b) { return !(a == b); }

// What the window manager (or the system) adds around the window's contents.
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The frame assumed where the system cannot tell it: a title bar and thin
// borders, as on most desktops at 100 % scaling.
inline constexpr WindowFrame ASSUMED_FRAME{32, 8, 8, 8};

// Below this the screen would be too small to play on; a display smaller
// than that gets a window that does not fit.
inline constexpr double SMALLEST_SCALE = 0.25;

struct WindowFit {
    double scale = 1.0;
    Size size;  // round(SCREEN_WIDTH * scale) by round(SCREEN_HEIGHT * scale)
};

// The largest scale, no larger than the display's own scale factor, at which
// the window with its frame fits the display's usable area.
WindowFit fit_window(Size usable, double display_scale, WindowFrame frame);

// The size nearest to `size`, in pixels, whose sides are each a whole number
// of points of `pixels_per_point` pixels and a whole number of pixels: a
// compositor that places windows in points shows such a window pixel for
// pixel, and scales any other.
Size in_whole_points(Size size, double pixels_per_point);

// Where the screen is shown in a window of `window` size: the largest area
// of the screen's shape that fits, centred.
SDL_Rect letterbox(Size window);

// The window's top-left corner, in window coordinates (inside the frame),
// that centres the framed window in `usable`, or puts it at the top-left
// where it does not fit.
SDL_Point centred_in(const SDL_Rect& usable, Size size, WindowFrame frame);

// The corner nearest to `corner` at which the framed window lies inside
// `usable` (its top-left edge inside where it cannot fit).
SDL_Point kept_inside(const SDL_Rect& usable, SDL_Point corner, Size size, WindowFrame frame);

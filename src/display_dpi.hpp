#pragma once

// The DPI at which Windows and the Linux desktops draw at 100 %.
inline constexpr double UNSCALED_DPI = 96.0;

// The scale factor that SDL's DPI of display `display_index` tells (its
// horizontal DPI over UNSCALED_DPI); 1 where SDL tells none.
double sdl_dpi_scale(int display_index);

/*
 * Compile-time constants, declared inline so that every file including them shares one definition.
 */
#pragma once

#include <SDL_pixels.h>

// The window's title, and the failure box's.
inline constexpr const char* GAME_TITLE = "Racing Car Game";

inline constexpr int SCREEN_WIDTH = 480;
inline constexpr int SCREEN_HEIGHT = 800;
inline constexpr int CAR_COUNT = 3;
inline constexpr int LANE_COUNT = 5;
inline constexpr int SPEED = 10;
inline constexpr int FPS = 60;

// Red, green, blue and alpha from 0 to 255; an alpha of 255 is opaque.
inline constexpr SDL_Color BLACK{0, 0, 0, 255};
inline constexpr SDL_Color WHITE{255, 255, 255, 255};
inline constexpr SDL_Color GRAY{150, 150, 150, 255};
inline constexpr SDL_Color RED{200, 0, 0, 255};

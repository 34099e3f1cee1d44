#pragma once

#include "constants.hpp"
#include "screen.hpp"

// One column of white lane dashes scrolling down the road.
class Lane {
public:
    Lane() = default;

    // Scrolls the column down by `speed` pixels, wrapping back above the top, then draws it.
    void move(int speed, Screen& screen);
    void draw(Screen& screen) const;

    SDL_Color color = WHITE;
    int width = 10;
    int height = 80;
    int gap = 20;
    // Free space between two neighbouring columns when LANE_COUNT of them span the screen.
    double space = static_cast<double>(SCREEN_WIDTH - width * LANE_COUNT) / (LANE_COUNT - 1);
    int count = 10;
    int x = 0;
    int y = -height;
};

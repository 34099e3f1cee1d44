/*
 * Paints a column of evenly spaced dashes downward from a top edge that scrolls.
 */
#include "lane.hpp"

void Lane::move(int speed, Screen& screen) {
    y += speed;
    // At exactly 0 the column is still drawn there; only a step past it wraps.
    if (y > 0) {
        y = -height;
    }
    draw(screen);
}

void Lane::draw(Screen& screen) const {
    int top = y;
    for (int dash = 0; dash < count; ++dash) {
        screen.fill_rect(SDL_Rect{x, top, width, height}, color);
        top += height + gap;
    }
}

#include "window_fit.hpp"

#include "constants.hpp"

#include <algorithm>
#include <cmath>

namespace {

int scaled(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

}  // namespace

WindowFit fit_window(Size usable, double display_scale, WindowFrame frame) {
    const double room_wide = usable.width - frame.left - frame.right;
    const double room_high = usable.height - frame.top - frame.bottom;
    const double scale = std::max(
        SMALLEST_SCALE,
        std::min({display_scale, room_wide / SCREEN_WIDTH, room_high / SCREEN_HEIGHT}));
    return {scale, {scaled(SCREEN_WIDTH, scale), scaled(SCREEN_HEIGHT, scale)}};
}

SDL_Rect letterbox(Size window) {
    const double scale = std::min(static_cast<double>(window.width) / SCREEN_WIDTH,
                                  static_cast<double>(window.height) / SCREEN_HEIGHT);
    const int width = std::min(window.width, scaled(SCREEN_WIDTH, scale));
    const int height = std::min(window.height, scaled(SCREEN_HEIGHT, scale));
    return {(window.width - width) / 2, (window.height - height) / 2, width, height};
}

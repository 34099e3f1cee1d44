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

namespace {

// Past this many points either way, a length is rounded to the nearest point
// alone (a scale such as 1.33, whose whole points are rarely whole pixels).
constexpr int POINTS_SEARCHED = 8;

bool whole_pixels(int points, double pixels_per_point) {
    const double pixels = points * pixels_per_point;
    return std::abs(pixels - std::round(pixels)) < 1e-6;
}

// The length nearest to `length` pixels that is a whole number of points and
// of pixels both (at 150 % an even number of points, at 125 % a multiple of
// four), the smaller of two as near, where one lies within POINTS_SEARCHED
// points.
int in_whole_points(int length, double pixels_per_point) {
    const int nearest = static_cast<int>(std::lround(length / pixels_per_point));
    for (int off = 0; off <= POINTS_SEARCHED; ++off) {
        for (const int points : {nearest - off, nearest + off}) {
            if (points > 0 && whole_pixels(points, pixels_per_point)) {
                return scaled(points, pixels_per_point);
            }
        }
    }
    return scaled(nearest, pixels_per_point);
}

}  // namespace

Size in_whole_points(Size size, double pixels_per_point) {
    return {in_whole_points(size.width, pixels_per_point),
            in_whole_points(size.height, pixels_per_point)};
}

// The full height when the width it takes fits, else the full width: the
// window of a chosen scale, whose sides were each rounded, is filled whole.
SDL_Rect letterbox(Size window) {
    const int width_at_full_height =
        scaled(SCREEN_WIDTH, static_cast<double>(window.height) / SCREEN_HEIGHT);
    if (width_at_full_height <= window.width) {
        return {(window.width - width_at_full_height) / 2, 0, width_at_full_height,
                window.height};
    }
    const int height_at_full_width = std::min(
        window.height, scaled(SCREEN_HEIGHT, static_cast<double>(window.width) / SCREEN_WIDTH));
    return {0, (window.height - height_at_full_width) / 2, window.width, height_at_full_width};
}

SDL_Point centred_in(const SDL_Rect& usable, Size size, WindowFrame frame) {
    const int outer_width = size.width + frame.left + frame.right;
    const int outer_height = size.height + frame.top + frame.bottom;
    return {usable.x + frame.left + std::max(0, (usable.w - outer_width) / 2),
            usable.y + frame.top + std::max(0, (usable.h - outer_height) / 2)};
}

SDL_Point kept_inside(const SDL_Rect& usable, SDL_Point corner, Size size, WindowFrame frame) {
    const auto within = [](int at, int low, int high) { return std::max(low, std::min(at, high)); };
    return {within(corner.x, usable.x + frame.left,
                   std::max(usable.x + frame.left,
                            usable.x + usable.w - frame.right - size.width)),
            within(corner.y, usable.y + frame.top,
                   std::max(usable.y + frame.top,
                            usable.y + usable.h - frame.bottom - size.height))};
}


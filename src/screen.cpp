#include "screen.hpp"

#include "constants.hpp"
#include "fatal_error.hpp"
#include "media.hpp"

#include <SDL_hints.h>

#include <cstring>

namespace {

SDL_Window* open_window() {
    if (!video_start_error().empty()) {
        throw FatalError("cannot open the window: the video system did not start: " +
                         video_start_error());
    }
    // Present through the X11 (or other native) framebuffer, not through
    // OpenGL: where there is no GPU acceleration (Xvfb, VMs, software Mesa) the
    // OpenGL path costs about 45 % of a core for this 480x800 window at 60
    // frames a second, against about 2 % natively, and a plain surface copy
    // gains nothing from a GPU anyway.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("Racing Car Game", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, SCREEN_WIDTH, SCREEN_HEIGHT,
                                          SDL_WINDOW_SHOWN);
    if (!window) {
        fail_sdl("cannot open the window");
    }
    return window;
}

}  // namespace

Screen::Screen() : window_(open_window()), surface_(SDL_GetWindowSurface(window_.get())) {
    if (!surface_) {
        fail_sdl("cannot get the window's drawing surface");
    }
}

Uint32 Screen::map(SDL_Color color) const {
    return SDL_MapRGB(surface_->format, color.r, color.g, color.b);
}

void Screen::fill(SDL_Color color) { SDL_FillRect(surface_, nullptr, map(color)); }

void Screen::copy(const Picture& picture, int x, int y) {
    SDL_Rect where{x, y, picture.width(), picture.height()};
    SDL_BlitSurface(picture.surface(), nullptr, surface_, &where);
}

void Screen::fill_rect(const SDL_Rect& rect, SDL_Color color) {
    SDL_FillRect(surface_, &rect, map(color));
}

void Screen::present() {
    if (SDL_UpdateWindowSurface(window_.get()) != 0) {
        fail_sdl("cannot present the screen");
    }
    ++presents_;
}

SDL_Color Screen::pixel(int x, int y) const {
    SDL_Color color{0, 0, 0, 255};
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
        return color;
    }
    SDL_LockSurface(surface_);
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * surface_->format->BytesPerPixel,
                surface_->format->BytesPerPixel);
    SDL_UnlockSurface(surface_);
    SDL_GetRGB(value, surface_->format, &color.r, &color.g, &color.b);
    return color;
}

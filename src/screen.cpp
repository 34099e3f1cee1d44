#include "screen.hpp"

#include "constants.hpp"
#include "fatal_error.hpp"
#include "media.hpp"

#include <SDL_hints.h>

#include <algorithm>
#include <cstring>

namespace {

void check_video_started() {
    if (!video_start_error().empty()) {
        throw FatalError("cannot open the window: the video system did not start: " +
                         video_start_error());
    }
}

// Hidden until its drawing surface is known to be usable, so that a window
// given up for a second try never flashes onto the screen.
SDL_Window* create_window() {
    SDL_Window* window =
        SDL_CreateWindow("Racing Car Game", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         SCREEN_WIDTH, SCREEN_HEIGHT, SDL_WINDOW_HIDDEN);
    if (!window) {
        fail_sdl("cannot open the window");
    }
    return window;
}

// SDL 3 under sdl2-compat maps every colour to black in the 10-bit channels of
// a depth-30 X display's native framebuffer (pictures still blit right).
bool maps_colours_faithfully(const SDL_Surface* surface) {
    return SDL_PIXELLAYOUT(surface->format->format) != SDL_PACKEDLAYOUT_2101010;
}

}  // namespace

// Presents through the X11 (or other native) framebuffer, not through
// OpenGL, which SDL 2.26 otherwise picks on X11: where there is no GPU
// acceleration (Xvfb, VMs, software Mesa) the OpenGL path runs in Mesa's
// llvmpipe threads, and the whole game process racing under Xvfb then uses
// about 80 % of a core, against about 5 % natively (bench/xvfb_cpu.sh;
// SDL_FRAMEBUFFER_ACCELERATION=1 in the environment outranks this
// normal-priority hint). A plain surface copy gains nothing from a GPU anyway.
// Where SDL has no native framebuffer for the display (an X display of depth
// 30: "Unknown window pixel format"), or one the game cannot draw on, the
// window is opened once more on SDL's accelerated framebuffer. SDL decides which framebuffer to use
// once per start of its video subsystem, so that starts again first.
Screen::Screen() {
    check_video_started();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_.reset(create_window());
    surface_ = SDL_GetWindowSurface(window_.get());
    if (surface_ && maps_colours_faithfully(surface_)) {
        SDL_ShowWindow(window_.get());
        return;
    }
    const std::string native_error =
        surface_ ? std::string("colours map to black in its pixel format ") +
                       SDL_GetPixelFormatName(surface_->format->format)
                 : SDL_GetError();
    window_.reset();
    if (const std::string error = restart_video(); !error.empty()) {
        throw FatalError("cannot get the window's drawing surface: " + native_error +
                         "; the video system did not start again: " + error);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    window_.reset(create_window());
    surface_ = SDL_GetWindowSurface(window_.get());
    if (!surface_) {
        fail_sdl("cannot get the window's drawing surface (natively: " + native_error +
                 "; accelerated)");
    }
    SDL_ShowWindow(window_.get());
}

Uint32 Screen::map(SDL_Color color) const {
    return SDL_MapRGB(surface_->format, color.r, color.g, color.b);
}

namespace {

// Past this many rectangles drawn since the last fill, the next fill simply
// covers the whole screen.
constexpr std::size_t MOST_RECTANGLES_KEPT = 256;

}  // namespace

// A fill with the colour of the previous fill only repaints what has been
// drawn since; everything else already holds that colour, so the pixels are
// the same as after a whole fill. A race frame draws about 60 000 of the
// screen's 384 000 pixels. Under X11 the whole fill was a third of the main
// thread's CPU time: the X server reads the shared screen after every present,
// so each line written costs a trip between processor caches.
void Screen::fill(SDL_Color color) {
    const Uint32 value = map(color);
    if (background_known_ && value == background_) {
        for (const SDL_Rect& area : drawn_) {
            fill_area(area, value);
        }
    } else {
        fill_area(surface_->clip_rect, value);
    }
    background_known_ = true;
    background_ = value;
    drawn_.clear();
}

// SDL_FillRect writes rows of 64 bytes or more with non-temporal stores, which
// send the pixels past the cache: on the benchmark machine a whole-screen fill
// took about 210 us that way, and whatever was drawn over it afterwards
// missed the cache as well (a race frame took about 590 us). Plain stores
// leave the pixels in the cache for that drawing.
void Screen::fill_area(const SDL_Rect& area, Uint32 value) {
    if (surface_->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface_)) {
        SDL_FillRect(surface_, &area, value);
        return;
    }
    auto* row = static_cast<Uint8*>(surface_->pixels) + area.y * surface_->pitch;
    for (int y = 0; y < area.h; ++y, row += surface_->pitch) {
        auto* first = reinterpret_cast<Uint32*>(row) + area.x;
        std::fill(first, first + area.w, value);
    }
}

void Screen::note_drawn(const SDL_Rect& area) {
    if (!background_known_ || area.w <= 0 || area.h <= 0) {
        return;
    }
    if (drawn_.size() == MOST_RECTANGLES_KEPT) {
        background_known_ = false;
        drawn_.clear();
        return;
    }
    drawn_.push_back(area);
}

void Screen::copy(const Picture& picture, int x, int y) {
    SDL_Rect where{x, y, picture.width(), picture.height()};
    SDL_BlitSurface(picture.surface(), nullptr, surface_, &where);
    note_drawn(where);  // SDL_BlitSurface leaves the clipped rectangle in `where`
}

void Screen::fill_rect(const SDL_Rect& rect, SDL_Color color) {
    SDL_Rect area;
    if (SDL_IntersectRect(&rect, &surface_->clip_rect, &area)) {
        fill_area(area, map(color));
        note_drawn(area);
    }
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
    std::memcpy(&value, row + x * surface_->format->BytesPerPixel, surface_->format->BytesPerPixel);
    SDL_UnlockSurface(surface_);
    SDL_GetRGB(value, surface_->format, &color.r, &color.g, &color.b);
    return color;
}

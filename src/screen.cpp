#include "screen.hpp"

#include "constants.hpp"
#include "display.hpp"
#include "display_events.hpp"
#include "fatal_error.hpp"
#include "media.hpp"
#include "pixel_spans.hpp"
#include "wait.hpp"

#include <SDL_hints.h>

#include <cstring>

namespace {

// The screen's size, where the fit resizes the window once it is open; the
// fitted size for SDL's first display where the desktop places a window by
// the size it opens at (display.hpp), at the scale it opens at there.
Size opening_size() {
    SDL_Rect usable;
    if (!game_sizes_its_window() || !placed_by_its_opening_size() || !usable_area_of(0, usable)) {
        return {SCREEN_WIDTH, SCREEN_HEIGHT};
    }
    const double points = pixels_per_point(0);
    return in_whole_points(fit_window({usable.w, usable.h}, points, ASSUMED_FRAME).size, points);
}

// Hidden until its drawing surface is known to be usable, so that a window
// given up for a second try never flashes onto the screen.
SDL_Window* create_window(Uint32 flags = 0) {
    const Size size = opening_size();
    SDL_Window* window =
        SDL_CreateWindow(GAME_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         size.width, size.height, SDL_WINDOW_HIDDEN | flags);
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

// On the screen the system names for new windows, where SDL did not put it
// there at first (display.hpp).
SDL_Window* create_window_on_the_named_screen() {
    SdlPtr<SDL_Window, SDL_DestroyWindow> window(create_window());
    if (on_the_named_screen(window.get())) {
        return window.release();
    }
    window.reset();
    restart_video("cannot open the window on the screen the display names");
    return create_window();
}

}  // namespace

// Presents through the X11 (or other native) framebuffer, not through
// OpenGL, which SDL 2.26 otherwise picks on X11: where there is no GPU
// acceleration (Xvfb, VMs, software Mesa) the OpenGL path runs in Mesa's
// llvmpipe threads, and the whole game process racing under Xvfb then uses
// about 80 % of a core, against about 5 % natively (bench/xvfb_cpu.sh;
// SDL_FRAMEBUFFER_ACCELERATION=1 in the environment outranks this
// normal-priority hint). A plain surface copy gains nothing from a GPU anyway.
// Where SDL has no native framebuffer for the display (Wayland; an X display
// of depth 30: "Unknown window pixel format"), or one the game cannot draw
// on, the window is opened once more, with as many pixels as the output
// gives it, and shown through a renderer of the game's own
// (renderer_presenter.hpp).
void Screen::open_window() {
    require_video("cannot open the window");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_.reset(create_window_on_the_named_screen());
    surface_ = SDL_GetWindowSurface(window_.get());
    if (surface_ && maps_colours_faithfully(surface_)) {
        SDL_ShowWindow(window_.get());
        return;
    }
    const std::string native_error =
        surface_ ? std::string("colours map to black in its pixel format ") +
                       SDL_GetPixelFormatName(surface_->format->format)
                 : SDL_GetError();
    surface_ = nullptr;
    window_.reset(create_window(SDL_WINDOW_ALLOW_HIGHDPI));
    presenter_ = std::make_unique<RendererPresenter>(
        window_.get(), "cannot get the window's drawing surface (natively: " + native_error +
                           "; through a renderer)");
    make_own_surfaces(RendererPresenter::PIXEL_FORMAT);
    surface_ = own_surface_.get();
    SDL_ShowWindow(window_.get());
}

Screen::Screen() {
    open_window();
    size_events_ = std::make_unique<WindowSizeEvents>(window_.get());
    guard_display_connection(window_.get());
    adapts_to_display_ = game_sizes_its_window() && !video_shows_no_window();
    fit_to_display(Placement::centred);
    follow_the_window();
}

namespace {

WindowFrame frame_of(SDL_Window* window) {
    // The window manager tells the frame in a property it may have set just
    // now, which SDL reads when it takes the display's events.
    pump_display_events();
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
        0) {
        return ASSUMED_FRAME;
    }
    return frame;
}

}  // namespace

// Where the whole window fits the display at the screen's size (and the
// display is not scaled), nothing changes: the window's own surface stays
// the screen, as it always was. A window of another size is centred in the
// display's usable area when it opens, and kept inside it where the player
// has moved it to another display.
void Screen::fit_to_display(Placement placement) {
    if (!adapts_to_display_) {
        return;
    }
    SDL_Window* window = window_.get();
    display_ = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    if (display_ < 0 || !usable_area_of(display_, usable)) {
        return;
    }
    const WindowFrame frame = frame_of(window);
    const WindowFit fit =
        fit_window({usable.w, usable.h}, display_scale_factor(window), frame);
    const Size fitted = in_whole_points(fit.size, pixels_per_point(display_));
    Size size;
    SDL_GetWindowSize(window, &size.width, &size.height);
    if (fitted == size) {
        return;
    }
    SDL_Point corner;
    SDL_GetWindowPosition(window, &corner.x, &corner.y);
    SDL_SetWindowSize(window, fitted.width, fitted.height);
    corner = placement == Placement::centred ? centred_in(usable, fitted, frame)
                                             : kept_inside(usable, corner, fitted, frame);
    SDL_SetWindowPosition(window, corner.x, corner.y);
}

// A window moved to another display is fitted to that one; a window whose
// size has changed anyway (a tiling window manager, a forced resize, even
// one undone at once) gets the screen scaled into it, on a surface asked of
// SDL anew. Neither is ever a failure.
void Screen::follow_the_window() {
    SDL_Window* window = window_.get();
    if (adapts_to_display_ && SDL_GetWindowDisplayIndex(window) != display_) {
        fit_to_display(Placement::kept_where_moved);
    }
    const Size now = picture_size();
    const bool size_event = size_events_->came_since_last_asked();
    if (now != window_size_ || size_event) {
        show_in_window_of(now);
    }
}

// The window's size, in the pixels of its picture: those of its renderer
// where the game has one.
Size Screen::picture_size() const {
    if (presenter_) {
        return presenter_->pixel_size();
    }
    Size size;
    SDL_GetWindowSize(window_.get(), &size.width, &size.height);
    return size;
}

void Screen::make_own_surfaces(Uint32 format) {
    for (auto* surface : {&own_surface_, &presented_}) {
        surface->reset(SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT,
                                                      SDL_BITSPERPIXEL(format), format));
        if (!*surface) {
            fail_sdl("cannot make the screen's surface");
        }
        SDL_SetSurfaceBlendMode(surface->get(), SDL_BLENDMODE_NONE);
    }
}

void Screen::show_in_window_of(Size size) {
    if (!own_surface_) {
        // The window's surface goes with the old size: the screen moves to a
        // surface of its own first, with everything drawn on it so far.
        make_own_surfaces(surface_->format->format);
        SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(surface_, nullptr, own_surface_.get(), nullptr);
        surface_ = own_surface_.get();
    }
    window_size_ = size;
    shown_ = letterbox(size);
    window_picture_ = nullptr;  // taken, and cleared to black, at the next present
    all_changed_ = true;
}

namespace {

// Past this many rectangles drawn since the last present, the next one
// scales the whole screen.
constexpr std::size_t MOST_CHANGES_KEPT = 256;

SDL_Rect united(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    return both;
}

int area_of(const SDL_Rect& r) { return r.w * r.h; }

// The rectangles, with those that overlap so much that their union is no
// larger than the two together taken as one.
std::vector<SDL_Rect> merged(std::vector<SDL_Rect> rects) {
    for (bool merging = true; merging;) {
        merging = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const SDL_Rect both = united(rects[i], rects[j]);
                if (area_of(both) <= area_of(rects[i]) + area_of(rects[j])) {
                    rects[i] = both;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merging = true;
                    --j;
                }
            }
        }
    }
    return rects;
}

}  // namespace

// The smooth scaler works on 32-bit pixels; other depths (a 16-bit display)
// are scaled by SDL picking the nearest pixel. Adds to `drawn` the part of
// `picture` drawn on.
int Screen::stretch(SDL_Surface& picture, SDL_Rect& drawn) {
    if (surface_->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(&picture)) {
        show_what_changed(picture, drawn);
        return 0;
    }
    SDL_Rect area = shown_;
    drawn = united(drawn, area);
    if (area.w == surface_->w && area.h == surface_->h) {
        return SDL_BlitSurface(surface_, nullptr, &picture, &area);
    }
    return SDL_BlitScaled(surface_, nullptr, &picture, &area);
}

// A race frame changes about a sixth of the screen and a title-screen frame
// draws the same pixels again: scaling only the rows that differ from the
// last present keeps a scaled present within about a millisecond at 150 %
// (bench/present_bench.cpp).
void Screen::show_what_changed(SDL_Surface& picture, SDL_Rect& drawn) {
    if (all_changed_) {
        drawn = united(drawn, show_part(picture, surface_->clip_rect));
        SDL_BlitSurface(surface_, nullptr, presented_.get(), nullptr);
        return;
    }
    for (SDL_Rect area : merged(changed_)) {
        if (rows_changed(area)) {
            drawn = united(drawn, show_part(picture, area));
        }
    }
}

// Shows the part `area` of the screen in its place on `picture`, scaled or
// as it is; returns the part of `picture` drawn on.
SDL_Rect Screen::show_part(SDL_Surface& picture, const SDL_Rect& area) {
    if (shown_.w != surface_->w || shown_.h != surface_->h) {
        return scaler_.scale(*surface_, picture, shown_, area);
    }
    SDL_Rect from = area;
    SDL_Rect to{shown_.x + area.x, shown_.y + area.y, area.w, area.h};
    SDL_BlitSurface(surface_, &from, &picture, &to);
    return to;
}

// Narrows `area` to its rows from the first to the last that differ from the
// last present, and notes them as presented; false when none differs.
bool Screen::rows_changed(SDL_Rect& area) {
    const std::size_t bytes = static_cast<std::size_t>(area.w) * 4;
    int first = -1;
    int last = -1;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const auto* drawn = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch +
                            area.x * 4;
        auto* shown = static_cast<Uint8*>(presented_->pixels) + y * presented_->pitch + area.x * 4;
        if (std::memcmp(drawn, shown, bytes) != 0) {
            std::memcpy(shown, drawn, bytes);
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0) {
        return false;
    }
    area.y = first;
    area.h = last - first + 1;
    return true;
}

void Screen::note_changed(const SDL_Rect& area) {
    if (all_changed_ || area.w <= 0 || area.h <= 0) {
        return;
    }
    if (changed_.size() == MOST_CHANGES_KEPT) {
        all_changed_ = true;
        changed_.clear();
        return;
    }
    changed_.push_back(area);
}

int Screen::present_scaled() {
    SDL_Window* window = window_.get();
    SDL_Surface* picture = presenter_ ? presenter_->picture() : SDL_GetWindowSurface(window);
    if (!picture) {
        return -1;
    }
    SDL_Rect drawn{0, 0, 0, 0};
    if (picture != window_picture_) {
        SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 0, 0, 0));
        window_picture_ = picture;
        all_changed_ = true;
        drawn = picture->clip_rect;
    }
    if (shown_.w <= 0 || shown_.h <= 0) {
        return 0;  // a window of no area shows nothing
    }
    const int stretched = stretch(*picture, drawn);
    changed_.clear();
    all_changed_ = false;
    if (stretched != 0) {
        return -1;
    }
    return presenter_ ? presenter_->show(drawn) : SDL_UpdateWindowSurface(window);
}

int Screen::present_unscaled() {
    if (all_changed_) {
        changed_.assign(1, surface_->clip_rect);
    }
    const int result = present_window_surface(window_.get(), surface_, changed_);
    changed_.clear();
    all_changed_ = false;
    return result;
}

Uint32 Screen::map(SDL_Color color) const {
    return opaque_fill_value(*surface_->format,
                             SDL_MapRGB(surface_->format, color.r, color.g, color.b));
}

namespace {

// Past this many rectangles drawn since the last fill, the next fill simply
// covers the whole screen.
constexpr std::size_t MOST_RECTANGLES_KEPT = 256;

}  // namespace

// A fill with the colour of the previous fill only repaints what has been
// drawn since; everything else already holds that colour, so the pixels are
// the same as after a whole fill. A race frame draws about 60 000 of the
// screen's 384 000 pixels. Under X11 a whole fill is dear: the X server reads
// the shared screen after every present, so each line written costs a trip
// between processor caches (bench/xvfb_cpu.sh measures the game's CPU time).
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
// send the pixels past the cache, so that whatever is drawn over them
// afterwards misses the cache as well. Plain stores leave the pixels in the
// cache for that drawing (bench/frame_bench measures a race frame's work).
void Screen::fill_area(const SDL_Rect& area, Uint32 value) {
    note_changed(area);
    if (surface_->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface_)) {
        SDL_FillRect(surface_, &area, value);
        return;
    }
    auto* row = static_cast<Uint8*>(surface_->pixels) + area.y * surface_->pitch;
    for (int y = 0; y < area.h; ++y, row += surface_->pitch) {
        fill_pixels(reinterpret_cast<Uint32*>(row) + area.x, static_cast<std::size_t>(area.w),
                    value);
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
    // SDL_BlitSurface leaves the clipped rectangle in `where`.
    SDL_BlitSurface(picture.surface(), nullptr, surface_, &where);
    make_blended_area_opaque(*surface_, where);
    note_drawn(where);
    note_changed(where);
}

void Screen::fill_rect(const SDL_Rect& rect, SDL_Color color) {
    SDL_Rect area;
    if (SDL_IntersectRect(&rect, &surface_->clip_rect, &area)) {
        fill_area(area, map(color));
        note_drawn(area);
    }
}

void Screen::present() {
    follow_the_window();
    const int result = own_surface_ ? present_scaled() : present_unscaled();
    if (result != 0) {
        fail_if_display_lost();
        fail_sdl("cannot present the screen");
    }
    ++presents_;
    wait_while_stopped();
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

#pragma once

#include "constants.hpp"
#include "picture.hpp"
#include "renderer_presenter.hpp"
#include "sdl_deleter.hpp"
#include "smooth_scaler.hpp"
#include "window_fit.hpp"
#include "window_size_events.hpp"

#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

// The window and its SCREEN_WIDTH by SCREEN_HEIGHT drawing surface. Drawing
// stays on the surface until something is drawn over it; present shows the
// whole surface on the window and leaves its contents as they are. Draw on
// the surface only through these operations: fill relies on knowing what has
// been drawn since the last fill.
//
// Where the window fits the display at that size, the surface is the
// window's own. Where it does not (or the display is scaled), the window is
// made the size that fits, and present copies the surface onto it scaled
// smoothly; a window resized anyway shows it scaled to fit, centred on black.
// Where the window has no surface of its own (Wayland), the surface is
// scaled so onto a picture of the window's pixels, which may be more than
// its size (a scaled output), and shown through a renderer.
class Screen {
public:
    // Opens the window "Racing Car Game", not resizable by the player, at the
    // size that fits the display it opens on.
    Screen();

    void fill(SDL_Color color);
    // Copies `picture` with its top-left corner at (x, y), blended by its alpha.
    void copy(const Picture& picture, int x, int y);
    void fill_rect(const SDL_Rect& rect, SDL_Color color);
    void present();

    // The colour of one pixel of the surface, as drawn so far.
    SDL_Color pixel(int x, int y) const;
    // How many times the screen has been presented.
    std::uint64_t present_count() const { return presents_; }
    SDL_Window* window() const { return window_.get(); }
    SDL_Surface* surface() const { return surface_; }
    // The window's size in the pixels of its picture, as presented now.
    Size window_size() const { return window_size_; }
    // Where in the window's picture the screen is shown, in its pixels.
    SDL_Rect shown_area() const { return shown_; }

private:
    enum class Placement { centred, kept_where_moved };
    void open_window();
    void fit_to_display(Placement placement);
    void follow_the_window();
    Size picture_size() const;
    void make_own_surfaces(Uint32 format);
    void show_in_window_of(Size size);
    int present_scaled();
    int present_unscaled();
    int stretch(SDL_Surface& picture, SDL_Rect& drawn);
    void show_what_changed(SDL_Surface& picture, SDL_Rect& drawn);
    SDL_Rect show_part(SDL_Surface& picture, const SDL_Rect& area);
    bool rows_changed(SDL_Rect& area);
    void note_changed(const SDL_Rect& area);
    Uint32 map(SDL_Color color) const;
    void fill_area(const SDL_Rect& area, Uint32 value);
    void note_drawn(const SDL_Rect& area);

    SdlPtr<SDL_Window, SDL_DestroyWindow> window_;
    // The window's renderer, where the window has no surface of its own.
    std::unique_ptr<RendererPresenter> presenter_;
    // The size events SDL sends for the window, once it is the one kept.
    std::unique_ptr<WindowSizeEvents> size_events_;
    SDL_Surface* surface_ = nullptr;  // the window's own, or own_surface_
    SdlPtr<SDL_Surface, SDL_FreeSurface> own_surface_;  // once the screen is presented scaled
    // The window's surface or the presenter's picture, as last presented on.
    SDL_Surface* window_picture_ = nullptr;
    bool adapts_to_display_ = false;
    int display_ = -1;
    Size window_size_{SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_Rect shown_{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SmoothScaler scaler_;
    // What has been drawn on the screen since the last present (all of it when
    // all_changed_), and, while it is presented scaled, a copy of it as it was
    // last scaled, so that a present scales or shows only what changes.
    std::vector<SDL_Rect> changed_;
    bool all_changed_ = true;
    SdlPtr<SDL_Surface, SDL_FreeSurface> presented_;
    std::uint64_t presents_ = 0;
    // When background_known_, every pixel outside the rectangles drawn_ holds
    // background_, the value of the last fill.
    bool background_known_ = false;
    Uint32 background_ = 0;
    std::vector<SDL_Rect> drawn_;
};

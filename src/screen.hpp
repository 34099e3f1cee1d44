#pragma once

#include "picture.hpp"
#include "sdl_deleter.hpp"

#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_video.h>

#include <cstdint>
#include <vector>

// The window and its drawing surface. Drawing stays on the surface until
// something is drawn over it; present shows the whole surface on the window
// and leaves its contents as they are. Draw on the surface only through these
// operations: fill relies on knowing what has been drawn since the last fill.
class Screen {
public:
    // Opens the fixed-size SCREEN_WIDTH by SCREEN_HEIGHT window "Racing Car Game".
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

private:
    Uint32 map(SDL_Color color) const;
    void fill_area(const SDL_Rect& area, Uint32 value);
    void note_drawn(const SDL_Rect& area);

    SdlPtr<SDL_Window, SDL_DestroyWindow> window_;
    SDL_Surface* surface_ = nullptr;  // owned by the window
    std::uint64_t presents_ = 0;
    // When background_known_, every pixel outside the rectangles drawn_ holds
    // background_, the value of the last fill.
    bool background_known_ = false;
    Uint32 background_ = 0;
    std::vector<SDL_Rect> drawn_;
};

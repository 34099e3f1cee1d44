#pragma once

#include "sdl_deleter.hpp"

#include <SDL_surface.h>

#include <string>

// A block of pixels with alpha, drawn at its own size and blended by its alpha.
// Movable, never copied; an empty Picture holds nothing.
class Picture {
public:
    Picture() = default;

    // Decodes the PNG file at `path` (PNG content only, of a size the game can
    // show), converted once into a format that blits fast onto the screen
    // while keeping its alpha.
    static Picture load(const std::string& path);

    // Takes ownership of `surface` (which must not be null), as it is.
    static Picture adopt(SDL_Surface* surface);

    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    bool empty() const { return !surface_; }
    SDL_Surface* surface() const { return surface_.get(); }

private:
    explicit Picture(SDL_Surface* surface) : surface_(surface) {}

    SdlPtr<SDL_Surface, SDL_FreeSurface> surface_;
};

#pragma once

#include "sdl_deleter.hpp"
#include "window_fit.hpp"

#include <SDL_rect.h>
#include <SDL_render.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <string>

// Shows a window's picture through a renderer of the game's own, at the
// window's size in its own pixels. Where the video driver has no framebuffer
// for a window (Wayland, an X display of depth 30), SDL would show the
// window's surface through a renderer too, but at the window's size: on a
// scaled Wayland output (200 %, 150 %) the window has more pixels than its
// size, and that picture would be scaled up by the compositor or the GPU,
// softly. Here the picture is a surface of the window's pixels, which the game
// scales the screen onto itself.
class RendererPresenter {
public:
    // The layout of the picture's pixels, which the renderer's texture takes
    // as they are.
    static constexpr Uint32 PIXEL_FORMAT = SDL_PIXELFORMAT_RGB888;

    // Throws the fatal report, `what` and SDL's reason, where the window gets
    // no accelerated renderer.
    RendererPresenter(SDL_Window* window, const std::string& what);

    // The window's size in its own pixels now.
    Size pixel_size() const;
    // The surface to draw the window's next picture on, of the window's
    // pixel size: the one of the last present while that size holds, else a
    // new one, at another address, whose pixels are unset.
    SDL_Surface* picture();
    // Shows the picture, of which only the part `changed` (empty for none)
    // has been drawn on since the last show. Returns 0, or -1 with SDL's error
    // set.
    int show(const SDL_Rect& changed);

private:
    bool make_picture(Size size);

    SdlPtr<SDL_Renderer, SDL_DestroyRenderer> renderer_;
    SdlPtr<SDL_Texture, SDL_DestroyTexture> texture_;
    SdlPtr<SDL_Surface, SDL_FreeSurface> picture_;
};

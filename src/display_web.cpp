// Built for the browser (Emscripten).
#include "display.hpp"

#include "pixel_spans.hpp"

#include <SDL_video.h>

#include <emscripten.h>

#include <cstdint>
#include <vector>

// SDL's canvas framebuffer is XBGR8888, the byte order of the page's ImageData.
Uint32 picture_pixel_format() {
    return SDL_PIXELFORMAT_ABGR8888;
}

void declare_dpi_awareness() {}

// The page scales the canvas to the browser window (web/index.html).
bool game_sizes_its_window() {
    return false;
}

double display_scale_factor(SDL_Window*) {
    return 1.0;
}

namespace {

// Puts the part (x, y, w, h) of the width by height picture at `pixels`
// (RGBA bytes, rows without gaps) on the page's canvas, through an ImageData
// over the game's own memory, made anew only when that memory has grown or
// the picture moved. A canvas blanked since the last present takes the whole
// picture: setting its width or height clears it (SDL does so when the page
// is resized, even to the same size), and so does a context that the browser
// has lost and restored.
EM_JS(void, put_on_canvas, (const void* pixels, int width, int height, int x, int y, int w, int h), {
    var canvas = Module['canvas'];
    var shown = Module.rcgCanvasPicture;
    if (!shown || shown.canvas !== canvas || shown.buffer !== HEAPU8.buffer ||
        shown.pixels !== pixels || shown.width !== width || shown.height !== height) {
        shown = Module.rcgCanvasPicture = {
            canvas: canvas, context: canvas.getContext('2d'), buffer: HEAPU8.buffer,
            pixels: pixels, width: width, height: height, whole: true,
            image: new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                 width, height)
        };
        if (!canvas.rcgWatchesResets) {
            canvas.rcgWatchesResets = true;
            var again = function() { Module.rcgCanvasPicture.whole = true; };
            canvas.addEventListener('contextrestored', again);
            new MutationObserver(again).observe(canvas, {attributeFilter: ['width', 'height']});
        }
    }
    if (shown.whole) {
        x = 0; y = 0; w = width; h = height;
        shown.whole = false;
    }
    shown.context.putImageData(shown.image, 0, 0, x, y, w, h);
});

bool shown_straight(const SDL_Surface* surface) {
    return surface->format->format == SDL_PIXELFORMAT_XBGR8888 &&
           surface->pitch == surface->w * 4 && !SDL_MUSTLOCK(surface);
}

}  // namespace

int present_window_surface(SDL_Window* window, SDL_Surface* surface,
                           const std::vector<SDL_Rect>& changed) {
    if (!shown_straight(surface)) {
        return SDL_UpdateWindowSurface(window);
    }
    SDL_Rect all{0, 0, 0, 0};
    for (const SDL_Rect& area : changed) {
        if (!SDL_RectEmpty(&area)) {
            SDL_UnionRect(&all, &area, &all);
        }
    }
    if (!SDL_RectEmpty(&all)) {
        put_on_canvas(surface->pixels, surface->w, surface->h, all.x, all.y, all.w, all.h);
    }
    return 0;
}

// The canvas takes the surface's fourth byte (XBGR8888's unused one) for
// alpha: every pixel the game draws is opaque before it is shown. A fill
// writes it so; a picture blended on leaves it less than opaque (SDL's blend
// sums the alphas as 254 over an opaque pixel), so the area is made opaque
// after each blend.
Uint32 opaque_fill_value(const SDL_PixelFormat& format, Uint32 mapped) {
    if (format.BytesPerPixel != 4 || format.Amask != 0) {
        return mapped;
    }
    return mapped | ~(format.Rmask | format.Gmask | format.Bmask);
}

// Only inside the surface: a blit that fails early leaves its rectangle
// unclipped.
void make_blended_area_opaque(SDL_Surface& surface, const SDL_Rect& area) {
    SDL_Rect inside;
    if (!shown_straight(&surface) || !SDL_IntersectRect(&area, &surface.clip_rect, &inside)) {
        return;
    }
    constexpr std::uint32_t OPAQUE = 0xff000000u;
    auto* row = static_cast<std::uint8_t*>(surface.pixels) + inside.y * surface.pitch;
    for (int y = 0; y < inside.h; ++y, row += surface.pitch) {
        set_pixel_bits(reinterpret_cast<std::uint32_t*>(row) + inside.x,
                       static_cast<std::size_t>(inside.w), OPAQUE);
    }
}

void deliver_presented_picture() {}

// A page draws into its browser, which it cannot lose while it runs.
void guard_display_connection(SDL_Window*) {}

bool display_connection_lost() {
    return false;
}

void fail_if_display_lost() {}

bool on_the_named_screen(SDL_Window*) {
    return true;
}

std::optional<std::string> keep_sdl_off_unusable_displays() {
    return std::nullopt;
}

bool usable_area_of(int display_index, SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(display_index, &usable) == 0;
}

bool placed_by_its_opening_size() {
    return false;
}

double pixels_per_point(int) {
    return 1.0;
}

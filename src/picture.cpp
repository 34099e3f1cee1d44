#include "picture.hpp"

#include "fatal_error.hpp"

#include <SDL_image.h>

namespace {

// Matches the channel order of the usual window surfaces (XRGB8888), so
// blending needs no per-pixel conversion.
constexpr Uint32 fast_blit_format = SDL_PIXELFORMAT_ARGB8888;

}  // namespace

Picture Picture::load(const std::string& path) {
    Picture decoded{IMG_Load(path.c_str())};
    if (decoded.empty()) {
        fail_file("cannot load the picture", path);
    }
    Picture converted{SDL_ConvertSurfaceFormat(decoded.surface(), fast_blit_format, 0)};
    if (converted.empty()) {
        fail_file("cannot convert the picture", path);
    }
    SDL_SetSurfaceBlendMode(converted.surface(), SDL_BLENDMODE_BLEND);
    return converted;
}

Picture Picture::adopt(SDL_Surface* surface) { return Picture{surface}; }

// Scales a picture as the game scales its screen onto a larger or smaller window (the game's
// own SmoothScaler, on 32-bit pixels), so that the end-to-end tests compare a scaled window
// with a reference scaled the same way.
//
// Usage: scale_picture WIDTH HEIGHT < picture.ppm > scaled.ppm   (binary PPM, 8-bit samples)

#include "smooth_scaler.hpp"

#define SDL_MAIN_HANDLED  // a plain main, whatever the platform
#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr new_surface(int width, int height) {
    return {SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888),
            &SDL_FreeSurface};
}

SurfacePtr read_ppm(std::istream& in) {
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (magic != "P6" || depth != 255 || width <= 0 || height <= 0) {
        return {nullptr, &SDL_FreeSurface};
    }
    SurfacePtr picture = new_surface(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) +
                                              y * picture->pitch);
        for (int x = 0; x < width; ++x) {
            const int r = in.get(), g = in.get(), b = in.get();
            row[x] = SDL_MapRGB(picture->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                                static_cast<Uint8>(b));
        }
    }
    return in ? std::move(picture) : SurfacePtr{nullptr, &SDL_FreeSurface};
}

void write_ppm(const SDL_Surface* picture, std::ostream& out) {
    out << "P6\n" << picture->w << " " << picture->h << "\n255\n";
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < picture->w; ++x) {
            Uint8 rgb[3];
            SDL_GetRGB(row[x], picture->format, &rgb[0], &rgb[1], &rgb[2]);
            out.write(reinterpret_cast<const char*>(rgb), 3);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scale_picture WIDTH HEIGHT < picture.ppm > scaled.ppm\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    const SurfacePtr picture = read_ppm(std::cin);
    if (!picture) {
        std::cerr << "scale_picture: not an 8-bit binary PPM on stdin\n";
        return 1;
    }
    const SurfacePtr scaled = new_surface(std::atoi(argv[1]), std::atoi(argv[2]));
    if (!scaled) {
        std::cerr << "scale_picture: " << SDL_GetError() << "\n";
        return 1;
    }
    SmoothScaler().scale(*picture, *scaled, {0, 0, scaled->w, scaled->h});
    write_ppm(scaled.get(), std::cout);
    return std::cout ? 0 : 1;
}

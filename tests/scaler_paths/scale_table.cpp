// Prints, for each case of a table of source and area sizes, a hash of every
// byte the smooth scaler writes: a whole scale, then the same area scaled
// again for a few changed parts of the source. Built once as the game builds
// the scaler and once on its plain path (RCG_SCALE_WITHOUT_SSE2); the two
// prints must be the same, line for line.
#include "smooth_scaler.hpp"

#include <SDL_surface.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface make_surface(int width, int height) {
    return {SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888),
            &SDL_FreeSurface};
}

// Every byte of every pixel differs, the alpha channel's too.
void fill_with_noise(SDL_Surface& surface, std::uint32_t seed) {
    for (int y = 0; y < surface.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface.pixels) +
                                                     y * surface.pitch);
        for (int x = 0; x < surface.w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed ^ (seed >> 16);
        }
    }
}

// FNV-1a over the surface's pixels, row by row (not the padding after a row).
std::uint64_t hash_of(const SDL_Surface& surface) {
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const Uint8*>(surface.pixels) + y * surface.pitch;
        for (int i = 0; i < surface.w * 4; ++i) {
            hash = (hash ^ row[i]) * 1099511628211ull;
        }
    }
    return hash;
}

struct Case {
    int source_width, source_height;
    SDL_Rect area;  // inside a target 8 pixels larger on each side
};

// The game's screen to the sizes a window takes, sizes whose rows are no
// multiple of the vector unit's four pixels, down and up, and the smallest
// sources.
constexpr Case CASES[] = {
    {480, 800, {0, 0, 480, 800}},    {480, 800, {4, 4, 720, 1200}},
    {480, 800, {1, 3, 413, 689}},    {480, 800, {8, 0, 432, 720}},
    {480, 800, {0, 8, 601, 1001}},   {480, 800, {3, 5, 120, 200}},
    {480, 800, {0, 0, 961, 1599}},   {2, 2, {2, 2, 7, 5}},
    {3, 5, {0, 0, 1, 1}},            {7, 3, {5, 1, 33, 2}},
    {5, 9, {0, 0, 2, 19}},           {33, 17, {1, 1, 15, 34}},
};

}  // namespace

int main() {
    for (const Case& c : CASES) {
        Surface source = make_surface(c.source_width, c.source_height);
        Surface target = make_surface(c.area.w + 16, c.area.h + 16);
        fill_with_noise(*source, static_cast<std::uint32_t>(c.source_width * 7919 + c.source_height));
        fill_with_noise(*target, 1);
        SmoothScaler scaler;
        scaler.scale(*source, *target, c.area);
        std::printf("%dx%d to %dx%d at (%d, %d): %016llx", c.source_width, c.source_height,
                    c.area.w, c.area.h, c.area.x, c.area.y,
                    static_cast<unsigned long long>(hash_of(*target)));
        const SDL_Rect changes[] = {{0, 0, 1, c.source_height},
                                    {c.source_width / 2, c.source_height / 3, 1, 1},
                                    {0, c.source_height - 1, c.source_width, 1}};
        for (const SDL_Rect& change : changes) {
            SDL_FillRect(source.get(), &change, 0x80ff4010u + static_cast<Uint32>(change.y));
            scaler.scale(*source, *target, c.area, change);
            std::printf(" %016llx", static_cast<unsigned long long>(hash_of(*target)));
        }
        std::printf("\n");
    }
    return 0;
}

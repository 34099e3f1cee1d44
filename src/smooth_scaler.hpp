#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>

#include <array>
#include <cstdint>
#include <vector>

// Copies a surface of 32-bit pixels onto an area of another of the same pixel
// layout, scaled smoothly: each pixel blends the four source pixels nearest
// to where its centre falls (bilinear filtering), channel by channel. SDL's
// own linear stretch takes about 2 ms for the screen at 720x1200, more than a
// present may take (bench/present_bench.cpp); this one first scales each
// source row across, once, then blends two such rows for each row of the
// area. The tables of where each column and row comes from are kept for the
// next call of the same sizes.
class SmoothScaler {
public:
    // `source` (at least 2 by 2 pixels) and `target` are 32 bits a pixel, in
    // the same layout; `area` lies inside `target`. Returns the part of
    // `target` written (empty where nothing was).
    SDL_Rect scale(const SDL_Surface& source, SDL_Surface& target, const SDL_Rect& area);
    // The same for only the pixels of `area` that depend on the part
    // `changed` of the source: they come out as a whole scale would make them.
    SDL_Rect scale(const SDL_Surface& source, SDL_Surface& target, const SDL_Rect& area,
                   const SDL_Rect& changed);

private:
    // Where one column (or row) of the area comes from: the first of the two
    // neighbouring source pixels, and the second one's weight out of 256.
    struct Tap {
        int first = 0;
        std::uint16_t weight = 0;
    };
    struct Span {
        int begin = 0;
        int end = 0;
    };
    static std::vector<Tap> taps(int source_length, int target_length);
    static Span depending_on(const std::vector<Tap>& taps, int begin, int end);
    void prepare(int source_width, int source_height, int width, int height);
    const std::uint32_t* scaled_row(const SDL_Surface& source, int y, Span columns);

    int source_width_ = 0;
    int source_height_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    // Per column: the weights of its two source pixels, four channels each,
    // laid out for the vector unit.
    std::vector<std::array<std::uint16_t, 8>> column_weights_;
    // The two source rows last scaled across, and which rows they are.
    std::array<std::vector<std::uint32_t>, 2> across_;
    std::array<int, 2> across_row_{-1, -1};
};

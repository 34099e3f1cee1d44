/*
 * Checks SmoothScaler on 32-bit surfaces in memory. The parameterised tests scale a 480x800 source
 * to each listed size and check the colours, the limits of the drawn area, partial updates against
 * a whole scale, and the rectangle that scale returns. Two plain tests cover the copy at equal
 * size and the blend along an edge. Pixels are compared as raw 32-bit values, which works because
 * source and target share one format.
 */
#include "smooth_scaler.hpp"

#include <SDL_surface.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The deleter is a function pointer kept in the Surface, so it has to be supplied along with the
// pointer.
Surface make_surface(int width, int height) {
    return {SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888),
            &SDL_FreeSurface};
}

// The pitch counts bytes and may exceed width * 4, so the row is found on a byte pointer before
// the cast to pixels. The coordinates are not checked.
std::uint32_t& at(SDL_Surface& surface, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface.pixels) +
                                            y * surface.pitch)[x];
}

// In this format red sits at shift 16, green at 8 and blue at 0.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xff); }

// A picture with something different in every pixel.
Surface noise(int width, int height) {
    Surface picture = make_surface(width, height);
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The shift drops the low byte, whose bits repeat soonest in such a generator, and
            // leaves the pixel's unused top byte zero, as SDL_MapRGB does here.
            at(*picture, x, y) = state >> 8;
        }
    }
    return picture;
}

struct Sizes {
    int width;
    int height;
};

class SmoothScalerSizes : public ::testing::TestWithParam<Sizes> {};

TEST_P(SmoothScalerSizes, KeepsAUniformColourExactlyAndTheCornersFromTheCorners) {
    const Sizes to = GetParam();
    Surface source = make_surface(480, 800);
    SDL_FillRect(source.get(), nullptr, SDL_MapRGB(source->format, 150, 150, 150));
    at(*source, 0, 0) = SDL_MapRGB(source->format, 200, 0, 0);
    at(*source, 479, 799) = SDL_MapRGB(source->format, 0, 0, 200);
    Surface target = make_surface(to.width + 20, to.height + 20);
    SDL_FillRect(target.get(), nullptr, 0);

    SmoothScaler scaler;
    scaler.scale(*source, *target, {10, 10, to.width, to.height});

    EXPECT_EQ(at(*target, 9, 10), 0u) << "nothing drawn outside the area";
    EXPECT_EQ(at(*target, 10 + to.width, 10 + to.height - 1), 0u);
    // The middle is far from both marked corners, so it blends equal greys and must come out as
    // exactly 150, with no rounding loss.
    EXPECT_EQ(at(*target, 10 + to.width / 2, 10 + to.height / 2), at(*source, 240, 400));
    // Of the listed sizes only 120x200 skips this: its first pixel's centre lies at 0.5 * 480 /
    // 120 = 2.0, between source columns 1 and 2, clear of column 0.
    if (to.width * 2 >= 480) {
        // The corner pixels of the area blend the source's corner pixel in (from half the
        // size down, a pixel's centre falls between source pixels further in).
        EXPECT_GT(channel(at(*target, 10, 10), 16), 150);
        EXPECT_GT(channel(at(*target, 10 + to.width - 1, 10 + to.height - 1), 0), 150);
    }
}

TEST_P(SmoothScalerSizes, ScalingWhatChangedGivesWhatAWholeScaleGives) {
    const Sizes to = GetParam();
    Surface source = noise(480, 800);
    Surface whole = make_surface(to.width, to.height);
    Surface parts = make_surface(to.width, to.height);
    SmoothScaler scaler;
    scaler.scale(*source, *parts, {0, 0, to.width, to.height});

    // These reach all four edges of the source, and the fifth overlaps the second at x 117 to 126,
    // y 35 to 49.
    const SDL_Rect changes[] = {{0, 0, 10, 800}, {117, 35, 10, 80}, {240, 700, 50, 100},
                                {470, 0, 10, 800}, {30, 10, 100, 40}, {0, 799, 480, 1}};
    for (const SDL_Rect& change : changes) {
        SDL_FillRect(source.get(), &change, SDL_MapRGB(source->format, 255, change.x % 256, 9));
        scaler.scale(*source, *parts, {0, 0, to.width, to.height}, change);
    }
    scaler.scale(*source, *whole, {0, 0, to.width, to.height});

    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            ASSERT_EQ(at(*parts, x, y), at(*whole, x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// A present hands on only the part that the scaler says it wrote: a pixel changed outside it
// would stay stale on the screen.
TEST_P(SmoothScalerSizes, EveryPixelAChangeRewritesLiesInThePartItReturns) {
    const Sizes to = GetParam();
    Surface source = noise(480, 800);
    const SDL_Rect area{5, 7, to.width, to.height};
    Surface target = make_surface(to.width + 10, to.height + 14);
    SmoothScaler scaler;
    const SDL_Rect all = scaler.scale(*source, *target, area);
    EXPECT_TRUE(SDL_RectEquals(&all, &area));

    const SDL_Rect changes[] = {{0, 0, 1, 1}, {117, 35, 10, 80}, {479, 799, 1, 1},
                                {240, 0, 1, 800}, {0, 400, 480, 1}};
    for (const SDL_Rect& change : changes) {
        Surface before = make_surface(target->w, target->h);
        SDL_BlitSurface(target.get(), nullptr, before.get(), nullptr);
        SDL_FillRect(source.get(), &change, SDL_MapRGB(source->format, 255, 0, 255));
        const SDL_Rect part = scaler.scale(*source, *target, area, change);

        SDL_Rect inside;
        // SDL_IntersectRect reports false for an empty rectangle, so an empty part has to be
        // accepted before the containment check.
        ASSERT_TRUE(SDL_RectEmpty(&part) ||
                    (SDL_IntersectRect(&part, &area, &inside) && SDL_RectEquals(&inside, &part)))
            << "a change shrunk away entirely at a small scale writes nothing";
        // The loop takes in the border around the area, so a stray write there fails too. A part
        // larger than needed still passes.
        for (int y = 0; y < target->h; ++y) {
            for (int x = 0; x < target->w; ++x) {
                const SDL_Point pixel{x, y};
                if (at(*target, x, y) != at(*before, x, y)) {
                    ASSERT_TRUE(SDL_PointInRect(&pixel, &part))
                        << "(" << x << ", " << y << ") changed outside " << part.x << ", "
                        << part.y << ", " << part.w << "x" << part.h;
                }
            }
        }
    }
}

// 413x689 has slightly different factors across and down, about 0.8604 and 0.8613.
INSTANTIATE_TEST_SUITE_P(Scales, SmoothScalerSizes,
                         ::testing::Values(Sizes{480, 800}, Sizes{432, 720}, Sizes{413, 689},
                                           Sizes{600, 1000}, Sizes{720, 1200},
                                           Sizes{120, 200}, Sizes{960, 1600}));

TEST(SmoothScaler, AtTheSameSizeCopiesEveryPixel) {
    Surface source = noise(480, 800);
    Surface target = make_surface(480, 800);
    SmoothScaler scaler;
    scaler.scale(*source, *target, {0, 0, 480, 800});
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 480; ++x) {
            ASSERT_EQ(at(*target, x, y), at(*source, x, y));
        }
    }
}

TEST(SmoothScaler, AnEdgeScaledUpRisesStepByStepBetweenItsTwoColours) {
    Surface source = make_surface(480, 800);
    SDL_FillRect(source.get(), nullptr, 0);
    const SDL_Rect right_half{240, 0, 240, 800};
    SDL_FillRect(source.get(), &right_half, SDL_MapRGB(source->format, 255, 255, 255));
    Surface target = make_surface(720, 1200);
    SmoothScaler scaler;
    scaler.scale(*source, *target, {0, 0, 720, 1200});

    // At 1.5 times the size the edge falls at x = 360. With linear blending, pixel 359 has its
    // centre at 359.5 / 1.5 - 0.5 = 239.17 and pixel 360 at 239.83, both between source columns
    // 239 and 240; 358 and 361 are already pure black and white.
    int between = 0;
    for (int x = 1; x < 720; ++x) {
        const int level = channel(at(*target, x, 600), 8);
        ASSERT_GE(level, channel(at(*target, x - 1, 600), 8)) << "at x = " << x;
        between += level > 0 && level < 255;
    }
    EXPECT_GE(between, 1) << "a blend where the edge falls";
    EXPECT_LE(between, 2) << "no wider than the two pixels the edge falls between";
}

}  // namespace

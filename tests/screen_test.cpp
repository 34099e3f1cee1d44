#include "constants.hpp"
#include "fakes.hpp"
#include "picture.hpp"
#include "screen.hpp"

#include <SDL_surface.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

Picture half_transparent_square(int size, SDL_Color color, Uint8 alpha) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, alpha));
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    return Picture::adopt(surface);
}

}  // namespace

TEST(Screen, OpensAtTheGameSizeWithItsTitle) {
    Screen screen;
    EXPECT_EQ(screen.surface()->w, SCREEN_WIDTH);
    EXPECT_EQ(screen.surface()->h, SCREEN_HEIGHT);
    EXPECT_STREQ(SDL_GetWindowTitle(screen.window()), "Racing Car Game");
    EXPECT_EQ(SDL_GetWindowFlags(screen.window()) & SDL_WINDOW_RESIZABLE, 0u);
}

TEST(Screen, PresentKeepsWhatWasDrawnAndShowsWhatWasAddedSince) {
    Screen screen;
    draw_across_two_presents(screen);

    EXPECT_EQ(screen.present_count(), 2u);
    EXPECT_TRUE(same_color(screen.pixel(15, 15), RED));      // from before the first present
    EXPECT_TRUE(same_color(screen.pixel(102, 102), WHITE));  // drawn since
    EXPECT_TRUE(same_color(screen.pixel(300, 600), GRAY));
}

TEST(Screen, CopyBlendsByAlphaAndClipsAtTheEdges) {
    Screen screen;
    screen.fill(BLACK);
    screen.copy(half_transparent_square(10, WHITE, 0), 0, 0);
    screen.copy(half_transparent_square(10, WHITE, 255), 20, 0);
    screen.copy(half_transparent_square(10, WHITE, 128), 40, 0);
    screen.copy(half_transparent_square(10, WHITE, 255), -5, 795);  // partly off the screen

    EXPECT_TRUE(same_color(screen.pixel(5, 5), BLACK));
    EXPECT_TRUE(same_color(screen.pixel(25, 5), WHITE));
    EXPECT_NEAR(screen.pixel(45, 5).r, 128, 2);
    EXPECT_TRUE(same_color(screen.pixel(0, 799), WHITE));
    EXPECT_TRUE(same_color(screen.pixel(5, 799), BLACK));
}

TEST(Screen, FillingAgainCoversEverythingDrawnSinceTheLastFill) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> draw;
    };
    const Case cases[] = {
        {"a rectangle", [](Screen& s) { s.fill_rect({10, 10, 30, 30}, RED); }},
        {"a picture partly off the screen",
         [](Screen& s) { s.copy(half_transparent_square(40, WHITE, 255), -20, 780); }},
        {"more rectangles than are kept track of",
         [](Screen& s) {
             for (int i = 0; i < 300; ++i) s.fill_rect({i, i, 2, 2}, WHITE);
         }},
        {"a fill of another colour in between",
         [](Screen& s) {
             s.fill(RED);
             s.fill_rect({5, 5, 5, 5}, WHITE);
         }},
    };
    Screen screen;
    for (const Case& c : cases) {
        screen.fill(GRAY);
        c.draw(screen);
        screen.present();
        screen.fill(GRAY);
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                ASSERT_TRUE(same_color(screen.pixel(x, y), GRAY)) << c.name << " at " << x << "," << y;
            }
        }
    }
}

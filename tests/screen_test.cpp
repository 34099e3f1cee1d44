#include "constants.hpp"
#include "fakes.hpp"
#include "picture.hpp"
#include "screen.hpp"
#include "smooth_scaler.hpp"

#include <SDL_surface.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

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

namespace {

// A pixel of what the window shows, read from its own surface.
SDL_Color shown_pixel(const Screen& screen, int x, int y) {
    SDL_Surface* shown = SDL_GetWindowSurface(screen.window());
    SDL_LockSurface(shown);
    Uint32 value = 0;
    std::memcpy(&value,
                static_cast<const Uint8*>(shown->pixels) + y * shown->pitch +
                    x * shown->format->BytesPerPixel,
                shown->format->BytesPerPixel);
    SDL_UnlockSurface(shown);
    SDL_Color color{0, 0, 0, 255};
    SDL_GetRGB(value, shown->format, &color.r, &color.g, &color.b);
    return color;
}

// Where the screen point (x, y) lands in the shown area.
SDL_Point shown_at(const Screen& screen, double x, double y) {
    const SDL_Rect area = screen.shown_area();
    return {area.x + static_cast<int>(x * area.w / SCREEN_WIDTH),
            area.y + static_cast<int>(y * area.h / SCREEN_HEIGHT)};
}

struct ResizeCase {
    const char* name;
    Size window;
};

class ResizedScreen : public ::testing::TestWithParam<ResizeCase> {};

}  // namespace

TEST(Screen, OnAWindowlessDriverStaysTheWindowsOwnSurfaceAtTheGameSize) {
    Screen screen;  // SDL's dummy display is 1024x768: too short for 800 rows and a frame
    EXPECT_EQ(screen.surface(), SDL_GetWindowSurface(screen.window()));
    EXPECT_EQ(screen.window_size(), (Size{SCREEN_WIDTH, SCREEN_HEIGHT}));
    int width = 0, height = 0;
    SDL_GetWindowSize(screen.window(), &width, &height);
    EXPECT_EQ(width, SCREEN_WIDTH);
    EXPECT_EQ(height, SCREEN_HEIGHT);
}

// What a window manager that ignores the size limits does, or a forced resize.
TEST_P(ResizedScreen, ShowsTheWholeScreenScaledCentredOnBlackAndKeepsItsDrawing) {
    Screen screen;
    screen.fill(GRAY);
    screen.fill_rect({0, 0, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2}, RED);  // drawn before the resize
    screen.present();
    SDL_SetWindowSize(screen.window(), GetParam().window.width, GetParam().window.height);

    ASSERT_NO_THROW(screen.present());
    EXPECT_EQ(screen.window_size(), GetParam().window);
    EXPECT_EQ(SDL_GetWindowSurface(screen.window())->w, GetParam().window.width);
    EXPECT_EQ(SDL_GetWindowSurface(screen.window())->h, GetParam().window.height);
    const SDL_Rect area = screen.shown_area();
    EXPECT_TRUE(same_color(screen.pixel(10, 10), RED)) << "the screen keeps its drawing";
    EXPECT_TRUE(same_color(screen.pixel(300, 600), GRAY));
    EXPECT_NE(screen.surface(), SDL_GetWindowSurface(screen.window()));
    const SDL_Point red = shown_at(screen, 120, 200);
    const SDL_Point gray = shown_at(screen, 360, 600);
    EXPECT_TRUE(same_color(shown_pixel(screen, red.x, red.y), RED));
    EXPECT_TRUE(same_color(shown_pixel(screen, gray.x, gray.y), GRAY));
    if (area.x > 0) {
        EXPECT_TRUE(same_color(shown_pixel(screen, area.x - 1, area.y), BLACK));
    }
    if (area.y > 0) {
        EXPECT_TRUE(same_color(shown_pixel(screen, area.x, area.y - 1), BLACK));
    }

    // The screen stays persistent: a second present shows the first one's drawing and what
    // was drawn on top since.
    screen.fill_rect({SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2},
                     WHITE);
    screen.present();
    const SDL_Point white = shown_at(screen, 360, 600);
    EXPECT_TRUE(same_color(shown_pixel(screen, red.x, red.y), RED));
    EXPECT_TRUE(same_color(shown_pixel(screen, white.x, white.y), WHITE));
    EXPECT_EQ(screen.present_count(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Windows, ResizedScreen,
                         ::testing::Values(ResizeCase{"larger", {600, 1000}},
                                           ResizeCase{"shorter", {480, 700}},
                                           ResizeCase{"narrower", {300, 800}},
                                           ResizeCase{"wide", {1000, 1000}}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Whether the window shows exactly the whole screen as a present onto a new
// surface shows it: scaled into the shown area (copied where that is the
// screen's size), on black.
bool window_shows_the_whole_screen(const Screen& screen) {
    SDL_Surface* shown = SDL_GetWindowSurface(screen.window());
    SDL_Surface* whole =
        SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32, shown->format->format);
    SDL_FillRect(whole, nullptr, SDL_MapRGB(whole->format, 0, 0, 0));
    SDL_Rect area = screen.shown_area();
    if (area.w == SCREEN_WIDTH && area.h == SCREEN_HEIGHT) {
        SDL_BlitSurface(screen.surface(), nullptr, whole, &area);
    } else {
        SmoothScaler().scale(*screen.surface(), *whole, area);
    }
    bool same = true;
    for (int y = 0; y < shown->h && same; ++y) {
        same = std::memcmp(static_cast<const Uint8*>(whole->pixels) + y * whole->pitch,
                           static_cast<const Uint8*>(shown->pixels) + y * shown->pitch,
                           static_cast<std::size_t>(shown->w) * 4) == 0;
    }
    SDL_FreeSurface(whole);
    return same;
}

class UndoneResize : public ::testing::TestWithParam<ResizeCase> {};

}  // namespace

// A window resized and resized back before the next frame (a window manager's
// bounce, xdotool): it has the size the screen last saw, but SDL has dropped
// the surface of that size all the same.
TEST_P(UndoneResize, LeavesTheWholeScreenShownAtTheSizeItCameBackTo) {
    Screen screen;
    const Size size = GetParam().window;
    SDL_SetWindowSize(screen.window(), size.width, size.height);
    screen.fill(GRAY);
    screen.fill_rect({0, 0, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2}, RED);
    screen.present();

    SDL_SetWindowSize(screen.window(), 600, 1000);
    SDL_SetWindowSize(screen.window(), size.width, size.height);
    screen.fill_rect({200, 300, 40, 40}, WHITE);  // the next frame changes little
    ASSERT_NO_THROW(screen.present());
    EXPECT_EQ(screen.window_size(), size);
    EXPECT_TRUE(window_shows_the_whole_screen(screen));

    screen.fill_rect({100, 500, 40, 40}, RED);
    ASSERT_NO_THROW(screen.present());
    EXPECT_TRUE(window_shows_the_whole_screen(screen));
}

INSTANTIATE_TEST_SUITE_P(Windows, UndoneResize,
                         ::testing::Values(ResizeCase{"at_the_game_size", {480, 800}},
                                           ResizeCase{"already_scaled", {413, 689}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Screen, AScaledPresentBlendsAcrossEdgesSmoothly) {
    Screen screen;
    SDL_SetWindowSize(screen.window(), 600, 1000);
    screen.fill(BLACK);
    screen.fill_rect({0, 0, SCREEN_WIDTH / 2, SCREEN_HEIGHT}, WHITE);
    screen.present();

    // Across the edge at x = 240 (300 in the window), nearest-pixel scaling would show only
    // black and white.
    bool blended = false;
    for (int x = 295; x <= 305; ++x) {
        const SDL_Color c = shown_pixel(screen, x, 500);
        blended = blended || (c.r > 20 && c.r < 235);
    }
    EXPECT_TRUE(blended) << "a gray between white and black where the edge is scaled";
}

// A scaled present scales only what changed since the last one: what the window shows must
// still be the whole screen scaled, after any drawing.
TEST(Screen, AScaledPresentShowsTheWholeScreenScaledAfterEveryFrame) {
    Screen screen;
    SDL_SetWindowSize(screen.window(), 413, 689);
    const Picture square = half_transparent_square(30, WHITE, 200);
    SDL_Surface* shown = nullptr;
    for (int frame = 0; frame < 40; ++frame) {
        screen.fill(frame % 10 == 9 ? RED : GRAY);  // now and then a fill of another colour
        for (int lane = 0; lane < 5; ++lane) {
            screen.fill_rect({lane * 117, (frame * 10) % 100 - 100 + lane, 10, 80}, WHITE);
        }
        screen.copy(square, (frame * 37) % 500 - 20, (frame * 53) % 820 - 20);
        screen.present();
        shown = SDL_GetWindowSurface(screen.window());
        SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, shown->w, shown->h, 32,
                                                            shown->format->format);
        SmoothScaler().scale(*screen.surface(), *whole, screen.shown_area());
        const bool same = std::memcmp(whole->pixels, shown->pixels,
                                      static_cast<std::size_t>(shown->h) * shown->pitch) == 0;
        SDL_FreeSurface(whole);
        ASSERT_TRUE(same) << "frame " << frame;
    }
}

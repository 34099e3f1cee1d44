// What Windows shows in the game's window after presents through the window surface: the
// screen keeps what was drawn before the last present, as the game's partial repaints need.
#include "constants.hpp"
#include "fakes.hpp"
#include "screen.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The colour of one pixel of the window's client area, read back through GDI.
SDL_Color shown_pixel(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) {
        ADD_FAILURE() << "no native window: " << SDL_GetError();
        return {};
    }
    const HWND hwnd = info.info.win.window;
    const HDC dc = GetDC(hwnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour), 255};
}

std::string text(SDL_Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}  // namespace

TEST(WindowsScreen, PresentingTwiceShowsTheFirstDrawingAndWhatWasAddedSince) {
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "windows") << "a real window is needed";
    Screen screen;
    draw_across_two_presents(screen);
    SDL_PumpEvents();

    struct Case {
        const char* what;
        int x;
        int y;
        SDL_Color expected;
    };
    const Case cases[] = {
        {"drawn before the first present", 15, 15, RED},
        {"drawn between the presents", 102, 102, WHITE},
        {"the fill, untouched since", 300, 600, GRAY},
        {"the fill at the far corner", SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, GRAY},
    };
    for (const Case& c : cases) {
        const SDL_Color shown = shown_pixel(screen.window(), c.x, c.y);
        EXPECT_EQ(text(shown), text(c.expected)) << c.what << " at (" << c.x << ", " << c.y << ")";
    }
}

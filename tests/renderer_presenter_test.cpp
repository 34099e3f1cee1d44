#include "renderer_presenter.hpp"

#include "sdl_deleter.hpp"

#include <SDL_events.h>
#include <SDL_hints.h>
#include <SDL_render.h>
#include <SDL_video.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The dummy video driver has no accelerated renderer: SDL's software renderer, asked for by
// name, stands in for it.
class RendererPresenterTest : public ::testing::Test {
protected:
    RendererPresenterTest() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        window_.reset(SDL_CreateWindow("presenter", 0, 0, 480, 800, SDL_WINDOW_ALLOW_HIGHDPI));
    }
    ~RendererPresenterTest() override { SDL_ResetHint(SDL_HINT_RENDER_DRIVER); }

    SDL_Window* window() const { return window_.get(); }

    static void fill(SDL_Surface& picture, const SDL_Rect* area, Uint8 r, Uint8 g, Uint8 b) {
        SDL_FillRect(&picture, area, SDL_MapRGB(picture.format, r, g, b));
    }

    // The pixel at (x, y) of what the renderer shows, as 0xRRGGBB; UNREAD where it cannot be
    // read.
    static constexpr std::uint32_t UNREAD = 0xff000000u;
    static std::uint32_t shown(SDL_Window* window, int x, int y) {
        std::uint32_t pixel = 0;
        const SDL_Rect one{x, y, 1, 1};
        if (SDL_RenderReadPixels(SDL_GetRenderer(window), &one, SDL_PIXELFORMAT_RGB888, &pixel,
                                 4) != 0) {
            ADD_FAILURE() << "reading (" << x << ", " << y << "): " << SDL_GetError();
            return UNREAD;
        }
        return pixel & 0xffffff;
    }

    // The window's renderer's output size after a resize. SDL 2's software renderer takes the
    // new size from the window's events; SDL 3's keeps drawing on the window's old surface, and
    // telling its size, until it next draws.
    static Size output_size_after_resize(SDL_Window* window) {
        SDL_PumpEvents();
        SDL_RenderClear(SDL_GetRenderer(window));
        SDL_RenderPresent(SDL_GetRenderer(window));
        Size output;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window), &output.width, &output.height);
        return output;
    }

private:
    SdlPtr<SDL_Window, SDL_DestroyWindow> window_;
};

}  // namespace

// A window whose pixels change in number (moved to an output of another scale, resized) gets a
// picture of its new pixels at the next present, at a new address, so that the screen knows
// to draw all of it; the same picture while they stay.
TEST_F(RendererPresenterTest, ThePictureFollowsTheWindowsPixels) {
    RendererPresenter presenter(window(), "no renderer");
    const Size sizes[] = {{480, 800}, {438, 730}, {438, 730}, {960, 1600}, {1, 1}, {657, 1095}};
    SDL_Surface* last = nullptr;
    Size last_size;
    bool resized = false;
    for (const Size asked : sizes) {
        SDL_SetWindowSize(window(), asked.width, asked.height);
        const Size size = output_size_after_resize(window());
        resized = resized || (size == asked && asked != sizes[0]);
        SDL_Surface* picture = presenter.picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(presenter.pixel_size(), size);
        EXPECT_EQ((Size{picture->w, picture->h}), size);
        EXPECT_EQ(picture == last, size == last_size) << size.width << "x" << size.height;

        fill(*picture, nullptr, 0, 0, 0);
        const SDL_Rect corner{size.width - 1, size.height - 1, 1, 1};
        fill(*picture, &corner, 200, 10, 20);
        ASSERT_EQ(presenter.show(picture->clip_rect), 0) << SDL_GetError();
        EXPECT_EQ(shown(window(), size.width - 1, size.height - 1), 0xc80a14u)
            << "the picture's corner at the window's corner, " << size.width << "x"
            << size.height;
        last = picture;
        last_size = size;
    }
    if (!resized) {
        GTEST_SKIP() << "this renderer keeps its output at the window's first size (SDL 3's "
                        "software renderer on its dummy driver): the picture was followed at "
                        "that size only";
    }
}

// Each show hands on only the part drawn on since the last: what was shown before stays, and
// a part outside what is handed on is not shown yet.
TEST_F(RendererPresenterTest, AShowHandsOnOnlyThePartDrawnSince) {
    RendererPresenter presenter(window(), "no renderer");
    SDL_Surface* picture = presenter.picture();
    fill(*picture, nullptr, 0, 0, 255);
    ASSERT_EQ(presenter.show(picture->clip_rect), 0) << SDL_GetError();

    const SDL_Rect drawn{100, 200, 30, 40};
    fill(*picture, &drawn, 255, 0, 0);
    const SDL_Rect elsewhere{300, 600, 10, 10};
    fill(*picture, &elsewhere, 0, 255, 0);
    ASSERT_EQ(presenter.show(drawn), 0) << SDL_GetError();

    EXPECT_EQ(shown(window(), 100, 200), 0xff0000u);
    EXPECT_EQ(shown(window(), 129, 239), 0xff0000u);
    EXPECT_EQ(shown(window(), 130, 240), 0x0000ffu);
    EXPECT_EQ(shown(window(), 305, 605), 0x0000ffu);
    ASSERT_EQ(presenter.show({0, 0, 0, 0}), 0) << SDL_GetError();
    EXPECT_EQ(shown(window(), 100, 200), 0xff0000u) << "nothing new: the last picture again";
}

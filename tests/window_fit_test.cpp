/*
 * Tables of worked cases check the window geometry: the size fit_window picks for a display, where
 * letterbox puts the screen inside a window, how in_whole_points rounds a size, and where
 * centred_in and kept_inside place the framed window. The fit, letterbox and placement tables are
 * parameterised suites, so each row runs as a test of its own, while the whole-point table is
 * looped over inside one test. The fit suite also passes its result on to letterbox, so the
 * rounding of the two has to agree. Rows fill their structs by position, so reordering fields
 * changes what the numbers mean.
 */
#include "window_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A Windows 10 frame at 100 %, and the same scaled with the display.
constexpr WindowFrame FRAME_100{31, 8, 8, 8};
// The top edge comes first, so this frame adds 39 + 10 = 49 pixels to the height and 10 + 10 = 20
// to the width.
constexpr WindowFrame FRAME_125{39, 10, 10, 10};
constexpr WindowFrame FRAME_150{46, 12, 12, 12};
constexpr WindowFrame FRAME_200{62, 16, 16, 16};
constexpr WindowFrame FRAME_250{77, 20, 20, 20};

struct FitCase {
    const char* display;
    Size usable;  // the display less its taskbar or panels
    // This is a ceiling as well as a wish: 3840x2080 has room for (2080 - 78) / 800 = 2.5, yet the
    // expected scale stays at 2.
    double display_scale;
    WindowFrame frame;
    // The content without its frame. The side that limits the scale is a whole number and the
    // other is rounded to the nearest pixel: a height of 689 gives 689 * 480 / 800 = 413.4, so
    // 413, and 641 gives 384.6, so 385.
    Size window;
    double scale;
};

// GoogleTest prints a failing parameter through this operator, found because it shares the
// struct's namespace; without it the report would show raw bytes.
std::ostream& operator<<(std::ostream& out, const FitCase& c) { return out << c.display; }

class FitWindow : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWindow, IsTheLargestScaleAtWhichTheFramedWindowFitsTheUsableArea) {
    const FitCase& c = GetParam();
    const WindowFit fit = fit_window(c.usable, c.display_scale, c.frame);

    EXPECT_EQ(fit.size.width, c.window.width);
    EXPECT_EQ(fit.size.height, c.window.height);
    // The tolerance is tight enough to tell which side the scale came from: 689 / 800 is 0.86125,
    // while the rounded width would give 413 / 480 = 0.86042.
    EXPECT_NEAR(fit.scale, c.scale, 1e-9);
    // A rounded side must not open a bar. For 413x689 the width alone would allow a height of only
    // 688.3, yet letterbox has to return the full 689.
    const SDL_Rect shown = letterbox(fit.size);
    EXPECT_EQ(shown.w, fit.size.width) << "the chosen window is filled whole";
    EXPECT_EQ(shown.h, fit.size.height) << "the chosen window is filled whole";
    // At the smallest scale the window may be larger than the display, so the bounds hold only
    // above it: 120x200 with its frame is 239 pixels tall on a usable height of 120.
    if (fit.scale > SMALLEST_SCALE) {
        EXPECT_LE(fit.size.width + c.frame.left + c.frame.right, c.usable.width);
        EXPECT_LE(fit.size.height + c.frame.top + c.frame.bottom, c.usable.height);
    }
}

// Expected sizes worked out by hand: the scale is the display's own where the
// framed window fits at it, else the usable height (or width) less the frame
// over 800 (or 480).
INSTANTIATE_TEST_SUITE_P(
    Displays, FitWindow,
    ::testing::Values(
        FitCase{"1920x1080 at 1: fits as it is", {1920, 1040}, 1.0, FRAME_100, {480, 800}, 1.0},
        FitCase{"1366x768 at 1: (728 - 39) / 800", {1366, 728}, 1.0, FRAME_100, {413, 689},
                689.0 / 800},
        FitCase{"1280x720 at 1: (680 - 39) / 800", {1280, 680}, 1.0, FRAME_100, {385, 641},
                641.0 / 800},
        FitCase{"1920x1080 at 1.25: (1030 - 49) / 800", {1920, 1030}, 1.25, FRAME_125,
                {589, 981}, 981.0 / 800},
        FitCase{"1920x1080 at 1.5: (1020 - 58) / 800", {1920, 1020}, 1.5, FRAME_150,
                {577, 962}, 962.0 / 800},
        FitCase{"2560x1600 at 2: (1520 - 78) / 800", {2560, 1520}, 2.0, FRAME_200, {865, 1442},
                1442.0 / 800},
        FitCase{"3840x2160 at 2: fits at 2", {3840, 2080}, 2.0, FRAME_200, {960, 1600}, 2.0},
        FitCase{"800x600 at 1: (560 - 39) / 800", {800, 560}, 1.0, FRAME_100, {313, 521},
                521.0 / 800},
        FitCase{"portrait 1080x1920 at 1: fits as it is", {1080, 1880}, 1.0, FRAME_100,
                {480, 800}, 1.0},
        FitCase{"portrait 1080x1920 at 2.5: (1080 - 40) / 480, width first", {1080, 1880}, 2.5,
                FRAME_250, {1040, 1733}, 1040.0 / 480},
        FitCase{"1366x768 with no frame and no panel: 768 / 800", {1366, 768}, 1.0, {},
                {461, 768}, 768.0 / 800},
        FitCase{"a display too small to play on: the smallest scale", {160, 120}, 1.0,
                FRAME_100, {120, 200}, SMALLEST_SCALE}));

struct LetterboxCase {
    const char* window;
    Size size;
    SDL_Rect shown;
};

std::ostream& operator<<(std::ostream& out, const LetterboxCase& c) { return out << c.window; }

class Letterbox : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(Letterbox, ShowsTheWholeScreenAtItsShapeCentred) {
    const LetterboxCase& c = GetParam();
    const SDL_Rect shown = letterbox(c.size);

    EXPECT_EQ(shown.x, c.shown.x);
    EXPECT_EQ(shown.y, c.shown.y);
    EXPECT_EQ(shown.w, c.shown.w);
    EXPECT_EQ(shown.h, c.shown.h);
}

// The tighter side sets the scale and the leftover of the other is halved. In 300x800 the width
// gives 300 / 480 = 0.625, so the screen is 500 tall and (800 - 500) / 2 = 150 lies above it. In
// 481x800 the single spare pixel halves to 0, which leaves it on the right.
INSTANTIATE_TEST_SUITE_P(
    Windows, Letterbox,
    ::testing::Values(LetterboxCase{"the screen's own size", {480, 800}, {0, 0, 480, 800}},
                      LetterboxCase{"a chosen scale of 1.25", {600, 1000}, {0, 0, 600, 1000}},
                      LetterboxCase{"shorter: bars left and right", {480, 700}, {30, 0, 420, 700}},
                      LetterboxCase{"square and smaller", {600, 600}, {120, 0, 360, 600}},
                      LetterboxCase{"larger and wide", {1000, 1000}, {200, 0, 600, 1000}},
                      LetterboxCase{"narrower: bars above and below", {300, 800},
                                    {0, 150, 300, 500}},
                      LetterboxCase{"an odd leftover splits with the extra pixel after",
                                    {481, 800}, {0, 0, 480, 800}},
                      LetterboxCase{"a chosen size whose sides were rounded apart", {395, 659},
                                    {0, 0, 395, 659}}));

// sdl2-compat sizes a Wayland window in the output's pixels, its compositor
// in points: a window of 821 pixels at 200 % is 410.5 points, which the
// compositor stretches to 822 pixels, softly; 566 pixels at 150 % are 377.33.
TEST(InWholePoints, MakesTheWindowAWholeNumberOfPoints) {
    struct Case {
        const char* name;
        Size size;
        double pixels_per_point;
        Size whole;
    };
    // The expected sizes follow from rounding to a whole point first, then to a count of points
    // that is also whole in pixels. At 150 %, 566 / 1.5 = 377.33 becomes 377; 376 and 378 are
    // equally near, and the smaller gives 564. At 125 %, 577 / 1.25 = 461.6 becomes 462, and 460
    // out of 460 and 464 gives 575.
    const Case cases[] = {
        {"unscaled: as it is", {398, 664}, 1.0, {398, 664}},
        {"200 %: an odd side rounded to the even number nearest", {821, 1368}, 2.0, {822, 1368}},
        {"150 %: whole points and pixels already", {555, 924}, 1.5, {555, 924}},
        {"150 %: the nearest even number of points, the smaller where two are",
         {566, 944}, 1.5, {564, 942}},
        {"125 %: the nearest multiple of four points", {577, 960}, 1.25, {575, 960}},
        {"a scale whose points are seldom whole pixels: the nearest point",
         {500, 700}, 4.0 / 3.0 + 0.001, {500, 701}},
    };
    for (const Case& c : cases) {
        const Size whole = in_whole_points(c.size, c.pixels_per_point);
        EXPECT_EQ(whole, c.whole) << c.name << ": " << whole.width << "x" << whole.height;
    }
}

struct PlaceCase {
    const char* name;
    SDL_Rect usable;
    // Like both expected points, this is the corner of the content, not of the frame: a window
    // flush with the top left of the usable area sits at (left, top) of its frame.
    SDL_Point corner;  // where the window is now (kept_inside)
    Size size;
    WindowFrame frame;
    // Half the space left by the framed window, rounded down, plus the frame's edge: 1920 + (1280
    // - 387) / 2 + 1 = 2367. Where nothing is left, as with 239 pixels in 120, the space counts as
    // zero and y is the frame's top, 31.
    SDL_Point centred;
    // The corner moves only as far as it must: 2900 comes back to 3200 - 385 - 1 = 2814, and -16
    // comes down to 20. When the height cannot fit, the top edge wins over the bottom one.
    SDL_Point kept;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) { return out << c.name; }

class PlaceWindow : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWindow, PutsTheWholeFramedWindowInsideTheUsableArea) {
    const PlaceCase& c = GetParam();
    const SDL_Point centred = centred_in(c.usable, c.size, c.frame);
    const SDL_Point kept = kept_inside(c.usable, c.corner, c.size, c.frame);

    EXPECT_EQ(centred.x, c.centred.x);
    EXPECT_EQ(centred.y, c.centred.y);
    EXPECT_EQ(kept.x, c.kept.x);
    EXPECT_EQ(kept.y, c.kept.y);
}

// Frames as openbox draws them (1, 1, 20, 1 for left, right, top, bottom) and Windows'.
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceWindow,
    ::testing::Values(
        PlaceCase{"1366x768 less a 40-pixel dock: the window opened above the top edge",
                  {0, 0, 1366, 728}, {443, -16}, {424, 707}, {20, 1, 1, 1}, {471, 20},
                  {443, 20}},
        PlaceCase{"moved onto a second display, partly off its right edge",
                  {1920, 0, 1280, 680}, {2900, 100}, {385, 641}, {20, 1, 1, 1}, {2367, 29},
                  {2814, 38}},
        PlaceCase{"already inside: stays", {0, 0, 1920, 1040}, {300, 200}, {480, 800},
                  FRAME_100, {720, 131}, {300, 200}},
        PlaceCase{"a usable area that does not start at the origin (a panel on the left)",
                  {64, 0, 1856, 1080}, {0, 0}, {480, 800}, FRAME_100, {752, 151}, {72, 31}},
        PlaceCase{"too tall to fit: its top edge inside", {0, 0, 160, 120}, {50, 50},
                  {120, 200}, FRAME_100, {20, 31}, {32, 31}}));

}  // namespace

/*
 * Draws the title screen and race frames into the fixture's Screen and reads the pixels back.
 * Pictures are checked at exact corner pixels; text is found by colour within a band of rows and
 * checked by centre and width with some tolerance, since glyphs don't fill their rendered box.
 */
#include "game_fixture.hpp"

#include "constants.hpp"

using DisplayTest = GameTest;

namespace {

const SDL_Color title_blue{20, 60, 200, 255};
const SDL_Color car_red{200, 40, 40, 255};

}  // namespace

TEST_F(DisplayTest, TheTitleScreenShowsPictureHeadingScoreAndPrompt) {
    game().score = 120;
    game().display_menu(screen);
    EXPECT_TRUE(same_color(screen.pixel(5, 5), GRAY));
    // First and last pixel of the title picture, which covers x 40 to 439 and y 150 to 419. The
    // three checks after them lie one pixel outside.
    EXPECT_TRUE(same_color(screen.pixel(40, 150), title_blue));
    EXPECT_TRUE(same_color(screen.pixel(439, 419), title_blue));
    EXPECT_TRUE(same_color(screen.pixel(39, 150), GRAY));
    EXPECT_TRUE(same_color(screen.pixel(440, 419), GRAY));
    EXPECT_TRUE(same_color(screen.pixel(40, 420), GRAY));

    struct Line {
        const char* text;
        const Font& font;
        SDL_Color color;
        int centre_y;
    };
    const Line lines[] = {
        {"Vrumo: Racing Car Game", game().font_40, BLACK, 450},
        {"Score: 120", game().font_40, WHITE, 550},
        {"Press Space Key to Start!", game().font_30, RED, 600},
    };
    for (const Line& line : lines) {
        // The band of 25 rows either way keeps neighbouring lines apart: the score ends at 575,
        // where the prompt begins.
        const Box box = find_color(screen, line.color, line.centre_y - 25, line.centre_y + 25);
        ASSERT_FALSE(box.empty()) << line.text;
        EXPECT_NEAR(box.centre_x(), 240, 3) << line.text;
        EXPECT_NEAR(box.centre_y(), line.centre_y, 6) << line.text;
        const Picture rendered = line.font.render(line.text, line.color);
        EXPECT_NEAR(box.right - box.left + 1, rendered.width(), 12) << line.text;
    }
}

TEST_F(DisplayTest, ARaceFrameDrawsEachCarBeforeItMovesWithTheScoreOnTop) {
    start_race();
    park_everything();
    game().player.dx = 5;
    game().cars[1].dy = 4;
    game().score = 30;
    // Draws first and moves afterwards, so the pixels show the old places (400 and 300) while the
    // fields already hold 405 and 304.
    game().display_frame(screen);

    EXPECT_TRUE(same_color(screen.pixel(400, 700), car_red)) << "the player car where it stood";
    EXPECT_EQ(game().player.x, 405);
    EXPECT_TRUE(same_color(screen.pixel(130, 300), car_red));
    EXPECT_TRUE(same_color(screen.pixel(130, 299), GRAY));
    EXPECT_EQ(game().cars[1].y, 304);

    const Box score = find_color(screen, BLACK, 0, 45);
    ASSERT_FALSE(score.empty());
    EXPECT_NEAR(score.centre_x(), 80, 3);
    EXPECT_NEAR(score.centre_y(), 20, 6);
    EXPECT_NEAR(score.right - score.left + 1, game().font_30.render("Score: 30", BLACK).width(), 12);
}

TEST_F(DisplayTest, ConfinesOnlyThePlayerCar) {
    start_race();
    park_everything();
    // A step of 5 takes both cars to 435, over the right edge. The player's is taken back to 430,
    // the other car's stands.
    place(game().player, 430, 700);
    game().player.dx = 5;
    place(game().cars[0], 430, 100);
    game().cars[0].dx = 5;
    game().display_frame(screen);
    EXPECT_EQ(game().player.x, 430);
    EXPECT_EQ(game().cars[0].x, 435);
}

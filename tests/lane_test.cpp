/*
 * Checks the scrolling lane markings, first on a Lane alone and then on the game's five columns. A
 * lane's y is the top of its first dash; move advances it and draw paints the dashes from there,
 * which the tests read back as white and gray pixels. In the game, display_frame advances the
 * lanes one step per call, while the title screen neither shows nor moves them.
 */
#include "game_fixture.hpp"

#include "constants.hpp"
#include "lane.hpp"

TEST(Lane, MovingRunsANineFrameCycleAndResetsToMinusHeight) {
    struct Case {
        int from, to;
    };
    // A step that ends on 0 is kept, but one that passes it restarts at -80 without carrying the
    // excess: -5 + 10 gives 5, which becomes -80.
    const Case cases[] = {{-80, -70}, {-20, -10}, {-10, 0}, {0, -80}, {-5, -80}};
    AssetRoot root;
    Screen screen;
    for (const Case& c : cases) {
        Lane lane;
        lane.y = c.from;
        lane.move(SPEED, screen);
        EXPECT_EQ(lane.y, c.to) << "from " << c.from;
    }
    Lane lane;
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        lane.move(SPEED, screen);
        seen.push_back(lane.y);
    }
    EXPECT_EQ(seen, (std::vector<int>{-70, -60, -50, -40, -30, -20, -10, 0, -80}));
}

TEST(Lane, DrawsTenDashesAHundredPixelsApart) {
    AssetRoot root;
    Screen screen;
    screen.fill(GRAY);
    Lane lane;
    lane.x = 468;
    lane.draw(screen);
    // With y at -80 the first dash covers rows -80 to -1, so the first visible one starts at 20.
    // Dashes are 80 rows high and 10 pixels wide, leaving gaps of 20 rows.
    for (int top = 20; top <= 720; top += 100) {
        EXPECT_TRUE(same_color(screen.pixel(468, top), WHITE)) << top;
        EXPECT_TRUE(same_color(screen.pixel(477, top + 79), WHITE)) << top;
        EXPECT_TRUE(same_color(screen.pixel(468, top - 1), GRAY)) << top;
        // Below the dash at 720 the next row would be 800, off the screen.
        if (top + 80 < SCREEN_HEIGHT) {
            EXPECT_TRUE(same_color(screen.pixel(468, top + 80), GRAY)) << top;
        }
        EXPECT_TRUE(same_color(screen.pixel(478, top), GRAY)) << top;
        EXPECT_TRUE(same_color(screen.pixel(479, top), GRAY)) << top;
    }
    EXPECT_TRUE(same_color(screen.pixel(468, 0), GRAY)) << "the first dash lies above the screen";
    EXPECT_TRUE(same_color(screen.pixel(468, 799), WHITE)) << "the ninth reaches the bottom";
    EXPECT_TRUE(same_color(screen.pixel(467, 50), GRAY));
}

using LanesInGameTest = GameTest;

TEST_F(LanesInGameTest, FiveColumnsAtTheirPlaces) {
    std::vector<int> xs;
    for (const Lane& lane : game().lanes) {
        xs.push_back(lane.x);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 117, 234, 351, 468}));
}

TEST_F(LanesInGameTest, TheFirstRaceFrameScrollsEveryColumnOnceUnderTheCars) {
    game().display_menu(screen);
    // These x positions fall inside the first column (0 to 9) and the last (468 to 477).
    for (int x : {5, 472}) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            ASSERT_TRUE(same_color(screen.pixel(x, y), GRAY)) << "no dashes on the title screen";
        }
    }
    start_race();
    game().run_logic(screen);
    game().display_frame(screen);
    for (const Lane& lane : game().lanes) {
        EXPECT_EQ(lane.y, -70);
        // At y = -70 a dash covers rows 30 to 109 and the next starts at 130, so 115 is in the
        // gap.
        EXPECT_TRUE(same_color(screen.pixel(lane.x + 5, 50), WHITE)) << lane.x;
        EXPECT_TRUE(same_color(screen.pixel(lane.x + 5, 115), GRAY)) << lane.x;
        EXPECT_TRUE(same_color(screen.pixel(lane.x + 5, 130), WHITE)) << lane.x;
    }
    // The player car stands at x = 240 over the column at 234..243.
    EXPECT_TRUE(same_color(screen.pixel(241, 750), {200, 40, 40, 255}));
    // Row 750 is inside the dash that starts at 730, so white here beside the car's color at 241
    // shows that the car is drawn over the lane.
    EXPECT_TRUE(same_color(screen.pixel(238, 750), WHITE));
}

TEST_F(LanesInGameTest, ANewRaceContinuesTheScroll) {
    start_race();
    for (int frame = 0; frame < 4; ++frame) {
        game().display_frame(screen);
    }
    game().menu_on = true;
    game().display_menu(screen);
    start_race();
    game().display_frame(screen);
    for (const Lane& lane : game().lanes) {
        // Four frames bring y from -80 to -40, the menu leaves it there, and the new race's first
        // frame makes it -30.
        EXPECT_EQ(lane.y, -30);
    }
}

#include "game_fixture.hpp"

#include <SDL_mixer.h>

using RulesTest = GameTest;

namespace {

const SDL_Color crash_yellow{250, 200, 0, 255};

}  // namespace

TEST_F(RulesTest, ATrafficCarScoresOnlyOnceItsTopEdgeIsBelowTheScreen) {
    start_race();
    park_everything();
    place(game().cars[0], 0, 800);
    game().run_logic(screen);
    EXPECT_EQ(game().score, 0);
    EXPECT_EQ(game().cars[0].y, 800);

    place(game().cars[0], 0, 801);
    game().run_logic(screen);
    EXPECT_EQ(game().score, 10);
    EXPECT_EQ(game().cars[0].y, -game().cars[0].height);
    EXPECT_FALSE(game().menu_on);
}

TEST_F(RulesTest, ACrashEndsTheRaceStopsTheMusicAndShowsBothCrashPictures) {
    start_race();
    park_everything();
    place(game().player, 100, 600);
    place(game().cars[1], 100, 501);  // one pixel of overlap
    const auto presents = screen.present_count();
    game().run_logic(screen);

    EXPECT_TRUE(game().menu_on);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(sleep.pauses, (std::vector<int>{4, 1}));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(screen.present_count(), presents + 2);
    // centred on the player car (125, 650) and on the traffic car (125, 551)
    EXPECT_TRUE(same_color(screen.pixel(125, 680), crash_yellow));
    EXPECT_TRUE(same_color(screen.pixel(125, 522), crash_yellow));
    EXPECT_EQ(game().cars[1].y, 501) << "the crash re-places no car";
    EXPECT_EQ(game().score, 0);
}

TEST_F(RulesTest, SharingAnEdgeWithThePlayerCarIsNoCrash) {
    start_race();
    park_everything();
    place(game().player, 100, 600);
    place(game().cars[1], 100, 500);
    game().run_logic(screen);
    EXPECT_FALSE(game().menu_on);
    EXPECT_EQ(sleep.pauses, std::vector<int>{4});
}

// With a single car picture 479 pixels wide every placement lands at x = 0, so
// re-placed cars always overlap and the scan order shows in the score.
class WideTrafficTest : public GameTest {
protected:
    WideTrafficTest() { root.only_car(479, 100); }
};

TEST_F(WideTrafficTest, APairFoundAtIJIsFoundAgainAtJI) {
    start_race();
    place(game().player, 0, 700);
    place(game().cars[0], 0, 300);
    place(game().cars[1], 0, 350);
    place(game().cars[2], 0, 500);
    const auto presents = screen.present_count();
    game().run_logic(screen);
    // (0,1) and again (1,0) after both were put back above the top edge
    EXPECT_EQ(game().score, 20);
    EXPECT_EQ(screen.present_count(), presents + 4);
    EXPECT_EQ(game().cars[0].y, -100);
    EXPECT_EQ(game().cars[1].y, -100);
    EXPECT_EQ(game().cars[2].y, 500);
}

TEST_F(WideTrafficTest, ACrashDoesNotStopTheScanOfLaterCollisions) {
    start_race();
    place(game().player, 0, 700);
    place(game().cars[0], 0, 650);  // hits the player car
    place(game().cars[1], 0, 300);
    place(game().cars[2], 0, 350);  // hits car 1: (1,2), then again (2,1)
    game().run_logic(screen);
    EXPECT_TRUE(game().menu_on);
    EXPECT_EQ(sleep.pauses, (std::vector<int>{4, 1}));
    EXPECT_EQ(game().score, 20);
}

TEST_F(WideTrafficTest, ACarPutBackByACollisionCausesNoSecondCrash) {
    start_race();
    place(game().player, 0, 600);
    place(game().cars[0], 0, 550);  // hits the player car and car 1
    place(game().cars[1], 0, 560);  // hits the player car too, until (0,1) puts it back
    place(game().cars[2], 0, 300);
    const auto presents = screen.present_count();
    game().run_logic(screen);
    EXPECT_EQ(sleep.pauses, (std::vector<int>{4, 1})) << "one crash sequence only";
    EXPECT_EQ(game().score, 20);
    EXPECT_EQ(screen.present_count(), presents + 2 + 4);
}

TEST_F(WideTrafficTest, TheFirstFrameOfARaceScoresTheCollisionsOfTheStart) {
    start_race();  // all three wait at (0, -100), overlapping each other
    game().player.x = 0;
    game().run_logic(screen);
    EXPECT_EQ(game().score, 60) << "every ordered pair, each time found colliding";
    EXPECT_FALSE(game().menu_on);
}

/*
 * Feeds keyboard and quit events to the Game and checks what one process_events call makes of
 * them. A call takes the waiting events as a batch and handles them in order; a quit ends the
 * batch and makes it return true, and events that arrive during a pause wait for the next call.
 * Space acts only on the title screen and the arrow keys only in a race.
 */
#include "game_fixture.hpp"

using EventsTest = GameTest;

TEST_F(EventsTest, AnEmptyQueueChangesNothing) {
    EXPECT_FALSE(game().process_events());
    EXPECT_TRUE(game().menu_on);
    EXPECT_TRUE(sleep.pauses.empty());
}

TEST_F(EventsTest, SpaceStartsARaceInItsOrder) {
    // Leftovers of an earlier race, which the start must clear.
    game().score = 70;
    game().player.dx = 5;
    start_race();
    EXPECT_EQ(sleep.pauses, std::vector<int>{4});
    EXPECT_EQ(game().score, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(game().player.x, 240);
    EXPECT_EQ(game().player.y, SCREEN_HEIGHT - 100);
    EXPECT_EQ(game().player.dx, 0);
    // The traffic starts with its bottom edge at the top of the screen (y = -height) and a
    // downward speed of 4 to 9.
    for (const Car& car : game().cars) {
        EXPECT_EQ(car.y, -car.height);
        EXPECT_GE(car.dy, 4);
        EXPECT_LE(car.dy, 9);
    }
}

TEST_F(EventsTest, AQuitEndsTheBatchButWhatCameBeforeItIsHandled) {
    press(SDLK_SPACE);
    push_quit();
    press(SDLK_LEFT);
    EXPECT_TRUE(game().process_events());
    EXPECT_FALSE(game().menu_on) << "the Space before the quit still starts the race";
    EXPECT_EQ(sleep.pauses, std::vector<int>{4});
    EXPECT_EQ(game().player.dx, 0) << "the Left after the quit is not handled";
}

TEST_F(EventsTest, SpaceThenLeftInOneBatchSteersBeforeTheFirstFrame) {
    press(SDLK_SPACE);
    press(SDLK_LEFT);
    EXPECT_FALSE(game().process_events());
    EXPECT_FALSE(game().menu_on);
    EXPECT_EQ(game().player.dx, -5);
}

TEST_F(EventsTest, EventsArrivingDuringThePauseWaitForTheNextCall) {
    // Pushes Left from inside the pause, after the batch holding Space was taken.
    FakeSleep pushing_sleep([](int) { press(SDLK_LEFT); });
    start_race();
    EXPECT_EQ(pushing_sleep.pauses, std::vector<int>{4});
    EXPECT_EQ(game().player.dx, 0);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(game().player.dx, -5);
}

TEST_F(EventsTest, RepeatedKeyDownsAreIgnoredInBothModes) {
    push_key(SDL_KEYDOWN, SDLK_SPACE, /*repeat=*/true);
    EXPECT_FALSE(game().process_events());
    EXPECT_TRUE(game().menu_on);

    start_race();
    press(SDLK_LEFT);
    // Without the repeat check, 30 repeats at -5 each would add up to a velocity of -155.
    for (int i = 0; i < 30; ++i) {
        push_key(SDL_KEYDOWN, SDLK_LEFT, /*repeat=*/true);
    }
    game().process_events();
    EXPECT_EQ(game().player.dx, -5) << "a held key changes the velocity once";
    release(SDLK_LEFT);
    game().process_events();
    EXPECT_EQ(game().player.dx, 0);
}

TEST_F(EventsTest, EachPressStepsByFiveAndEachReleaseZeroesItsAxis) {
    start_race();
    struct Step {
        Uint32 type;
        SDL_Keycode key;
        int dx, dy;
    };
    // Presses add up and a release sets its axis to 0, whatever else is held. Up then Down gives
    // -5 + 5 = 0; releasing Right while the car moves left at -5 also gives 0.
    const Step steps[] = {
        {SDL_KEYDOWN, SDLK_UP, 0, -5},     {SDL_KEYDOWN, SDLK_DOWN, 0, 0},
        {SDL_KEYUP, SDLK_UP, 0, 0},        // Down still held, yet the car stands
        {SDL_KEYDOWN, SDLK_DOWN, 0, 5},    {SDL_KEYDOWN, SDLK_RIGHT, 5, 5},
        {SDL_KEYDOWN, SDLK_LEFT, 0, 5},    {SDL_KEYDOWN, SDLK_LEFT, -5, 5},
        {SDL_KEYUP, SDLK_RIGHT, 0, 5},     {SDL_KEYUP, SDLK_DOWN, 0, 0},
        {SDL_KEYDOWN, SDLK_a, 0, 0},       {SDL_KEYUP, SDLK_SPACE, 0, 0},
    };
    for (const Step& step : steps) {
        push_key(step.type, step.key);
        game().process_events();
        EXPECT_EQ(game().player.dx, step.dx) << SDL_GetKeyName(step.key);
        EXPECT_EQ(game().player.dy, step.dy) << SDL_GetKeyName(step.key);
    }
}

TEST_F(EventsTest, KeysOfTheOtherModeDoNothing) {
    // Not a multiple of 5, so any steering on the title screen, even a release that zeroes an
    // axis, would show.
    game().player.dx = 3;
    for (SDL_Keycode key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN}) {
        press(key);
        release(key);
    }
    EXPECT_FALSE(game().process_events());
    EXPECT_TRUE(game().menu_on);
    EXPECT_EQ(game().player.dx, 3);

    start_race();
    press(SDLK_SPACE);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(sleep.pauses, std::vector<int>{4}) << "Space in a race starts nothing";
}

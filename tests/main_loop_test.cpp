#include "game_fixture.hpp"

#include "frame_pacer.hpp"
#include "main_loop.hpp"
#include "virtual_controller.hpp"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Thrown by a script that finds the loop still running past its last frame:
// the loop lets it through, so the test ends at once with the reason.
struct NeverEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A pacer on a fake clock that runs `on_frame_end` at the end of every
// iteration, and ends the loop by throwing NeverEnded after `frame_limit`.
struct ScriptedPacer {
    FramePacer::Clock::time_point now{};
    int frames = 0;
    int frame_limit = 0;
    std::function<void(int)> on_frame_end;

    FramePacer make() {
        return FramePacer({[this] { return now; },
                           [this](FramePacer::Clock::time_point target) {
                               now = target;
                               on_frame_end(++frames);
                               if (frame_limit > 0 && frames >= frame_limit) {
                                   throw NeverEnded("the race never ended within " +
                                                    std::to_string(frame_limit) + " frames");
                               }
                           }});
    }
};

}  // namespace

class MainLoopTest : public GameTest {
protected:
    // The title screen, drawn last, shows the score of the race just ended.
    void expect_title_screen_with_score() {
        EXPECT_TRUE(same_color(screen.pixel(40, 150), {20, 60, 200, 255}));
        const Box score = find_color(screen, WHITE, 525, 575);
        ASSERT_FALSE(score.empty());
        const std::string text = "Score: " + std::to_string(game().score);
        EXPECT_NEAR(score.right - score.left + 1, game().font_40.render(text, WHITE).width(), 12)
            << text;
    }
};

TEST_F(MainLoopTest, AQuitStillFinishesItsIterationInPlayMode) {
    ScriptedPacer script;
    script.on_frame_end = [](int) {};
    FramePacer pacer = script.make();
    press(SDLK_SPACE);
    push_quit();
    run_main_loop(screen, game(), pacer);
    EXPECT_EQ(sleep.pauses, std::vector<int>{4});
    EXPECT_EQ(script.frames, 1) << "one iteration, presented and paced";
    EXPECT_GE(screen.present_count(), 1u);
    for (const Lane& lane : game().lanes) {
        EXPECT_EQ(lane.y, -70) << "one race frame was drawn";
    }
    EXPECT_FALSE(game().menu_on);
}

TEST_F(MainLoopTest, AWholeRaceEndsOnTheTitleScreenWithItsScore) {
    int crash_frame = 0;
    ScriptedPacer script;
    script.on_frame_end = [&](int frame) {
        if (frame == 1) {
            press(SDLK_SPACE);
        } else if (frame == 12) {
            ASSERT_FALSE(game().menu_on);
            Car& victim = game().cars[2];
            victim.y = 300;  // well on the screen, so a collision cannot take it away
            game().player.x = victim.x;
            game().player.y = victim.y + 50;
        } else if (frame > 12 && crash_frame == 0 && game().menu_on) {
            crash_frame = frame;
            push_quit();
        }
    };
    script.frame_limit = 200;
    FakeSleep pauses;
    FramePacer pacer = script.make();
    run_main_loop(screen, game(), pacer);

    EXPECT_EQ(pauses.pauses, (std::vector<int>{4, 1}));
    EXPECT_EQ(crash_frame, 13) << "the crash comes in the first frame after the placement";
    EXPECT_TRUE(game().menu_on);
    EXPECT_EQ(script.frames, crash_frame + 1) << "the title screen was drawn once more";
    expect_title_screen_with_score();
}

// A driver that steers with the controller alone: up to the top of the road
// with the D-pad, and with the stick under the first traffic car, until it
// hits it.
TEST_F(MainLoopTest, ARaceIsPlayedFromStartToCrashWithAControllerAlone) {
    VirtualController pad;
    int crash_frame = 0;
    int race_frames = 0;
    int steered_frames = 0;
    ScriptedPacer script;
    script.on_frame_end = [&](int frame) {
        if (frame == 1) {
            ASSERT_TRUE(game().menu_on);
            pad.press(SDL_CONTROLLER_BUTTON_A);
            return;
        }
        if (game().menu_on) {
            if (crash_frame == 0) {
                crash_frame = frame;
                push_quit();
            }
            return;
        }
        pad.release(SDL_CONTROLLER_BUTTON_A);
        pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
        const Car& player = game().player;
        const Car& target = game().cars[0];
        const int off = (player.x + player.width / 2) - (target.x + target.width / 2);
        // The first frames push the stick whatever the traffic: where the first car starts
        // in the player's own column, chasing it alone would never move the stick.
        const bool opening = ++race_frames <= 3;
        pad.move(SDL_CONTROLLER_AXIS_LEFTX, opening || off < -5 ? 32767 : off > 5 ? -32768 : 0);
        steered_frames += player.dx != 0 ? 1 : 0;
    };
    script.frame_limit = 3000;
    FramePacer pacer = script.make();
    run_main_loop(screen, game(), pacer);

    // The start's pause, then one of a second for each car the player hit as it crashed
    // (two at once pause twice).
    ASSERT_GE(sleep.pauses.size(), 2u);
    EXPECT_EQ(sleep.pauses.front(), 4);
    EXPECT_EQ(std::vector<int>(sleep.pauses.begin() + 1, sleep.pauses.end()),
              std::vector<int>(sleep.pauses.size() - 1, 1));
    EXPECT_GT(crash_frame, 2);
    EXPECT_LT(game().player.y, SCREEN_HEIGHT - game().player.height) << "the D-pad drove it up";
    EXPECT_GT(steered_frames, 0) << "the stick steered it";
    EXPECT_TRUE(game().menu_on);
    expect_title_screen_with_score();
}

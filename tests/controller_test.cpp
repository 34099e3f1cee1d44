/*
 * Steers a Game with virtual controllers and reads the player car's velocity after each
 * process_events call. A change to a pad has no effect on the game until that call, so the tests
 * alternate between acting on a pad and letting the game handle it. They cover steering, starting
 * a race, removal while a direction is held, several pads at once, and changes that arrive while
 * process_events is pausing. Button and stick state carries over from one step to the next, so the
 * order of the steps matters.
 */
#include "game_fixture.hpp"
#include "virtual_controller.hpp"

#include <functional>
#include <optional>

namespace {

using Pad = VirtualController;

// What the player does with the controller, and the player car's velocity
// once the game has handled it.
struct Step {
    const char* what;
    std::function<void(Pad&)> act;
    int dx, dy;
};

// Expects a velocity of 0, so it suits only buttons that don't steer, tapped while the car is at
// rest.
Step tap(const char* what, SDL_GameControllerButton button) {
    return {what, [button](Pad& pad) {
                pad.press(button);
                pad.release(button);
            },
            0, 0};
}

// Sets both axes, so that no step inherits a deflection of the other axis from the step before.
// What a position means can still depend on the previous one, as the steps around half range show.
Step stick(const char* what, Sint16 x, Sint16 y, int dx, int dy) {
    return {what, [x, y](Pad& pad) {
                pad.move(SDL_CONTROLLER_AXIS_LEFTX, x);
                pad.move(SDL_CONTROLLER_AXIS_LEFTY, y);
            },
            dx, dy};
}

}  // namespace

// Adds a controller to the game fixture. pad_ must hold one, through plug_in or emplace, before
// run is called, since run dereferences it unchecked.
class ControllerTest : public GameTest {
protected:
    // Lets the game take the events that the controller's arrival queued.
    Pad& plug_in() {
        // emplace destroys a controller already held before it makes the new one.
        pad_.emplace();
        EXPECT_FALSE(game().process_events());
        return *pad_;
    }

    // Performs the step, lets the game handle it in a single call and compares both velocity
    // components. process_events returns true for a quit, so false is expected here.
    void run(const Step& step) {
        step.act(*pad_);
        EXPECT_FALSE(game().process_events()) << step.what;
        EXPECT_EQ(game().player.dx, step.dx) << step.what;
        EXPECT_EQ(game().player.dy, step.dy) << step.what;
    }

    // The game opened the controller and closed it again.
    bool game_holds(SDL_JoystickID id) { return SDL_GameControllerFromInstanceID(id) != nullptr; }

    // Optional, so that a test can unplug the controller with reset() in the middle of a race.
    std::optional<Pad> pad_;
};

TEST_F(ControllerTest, InARaceTheDPadAndTheLeftStickActAsTheArrowKeys) {
    plug_in();
    start_race();
    using B = SDL_GameControllerButton;
    // hold and let_go build actions that leave the button in its new state, unlike tap, so later
    // steps can find it still held.
    const auto hold = [](B button) { return [button](Pad& pad) { pad.press(button); }; };
    const auto let_go = [](B button) { return [button](Pad& pad) { pad.release(button); }; };
    // One continuous sequence. A stick direction sets in above 16384 and lasts until the value
    // falls below 8192: 16384 gives 0, 16385 gives 5, 8192 still gives 5 and 8191 gives 0. The gap
    // keeps a stick resting near half range, between 15000 and 17000, from switching on and off. A
    // flick straight to the far side changes direction at once, without a stop at rest.
    const Step steps[] = {
        {"D-pad Up", hold(SDL_CONTROLLER_BUTTON_DPAD_UP), 0, -5},
        {"D-pad Up released", let_go(SDL_CONTROLLER_BUTTON_DPAD_UP), 0, 0},
        {"D-pad Down", hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN), 0, 5},
        {"D-pad Left while Down is held", hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT), -5, 5},
        {"D-pad Down released", let_go(SDL_CONTROLLER_BUTTON_DPAD_DOWN), -5, 0},
        {"D-pad Left released", let_go(SDL_CONTROLLER_BUTTON_DPAD_LEFT), 0, 0},
        {"D-pad Right", hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 5, 0},
        {"D-pad Right released", let_go(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 0, 0},
        {"a press and release in one frame", [](Pad& pad) {
             pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
             // Makes SDL read the devices between the two changes, so that the press is seen
             // before the release overwrites it. Both are then handled in one process_events call,
             // and the car must end at rest.
             SDL_PumpEvents();
             pad.release(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
         }, 0, 0},
        stick("stick right to half its range", 16384, 0, 0, 0),
        stick("stick right past half", 16385, 0, 5, 0),
        stick("stick back to the dead zone's edge", 8192, 0, 5, 0),
        stick("stick inside the dead zone", 8191, 0, 0, 0),
        stick("stick right again, just past half", 17000, 0, 5, 0),
        stick("stick resting near half: under it", 15000, 0, 5, 0),
        stick("stick resting near half: over it", 17000, 0, 5, 0),
        stick("stick resting near half: under it again", 16000, 0, 5, 0),
        stick("stick flicked from right to far left", -32768, 0, -5, 0),
        stick("stick left at rest", 0, 0, 0, 0),
        stick("stick up", 0, -20000, 0, -5),
        stick("stick from up to down", 0, 32767, 0, 5),
        stick("stick at rest", 0, 0, 0, 0),
        stick("stick down and left", -24000, 24000, -5, 5),
        stick("stick up and right", 24000, -24000, 5, -5),
        stick("stick back from the diagonal", 4000, -4000, 0, 0),
        tap("A in a race", SDL_CONTROLLER_BUTTON_A),
        tap("Start in a race", SDL_CONTROLLER_BUTTON_START),
        tap("B", SDL_CONTROLLER_BUTTON_B),
        tap("X", SDL_CONTROLLER_BUTTON_X),
        tap("Y", SDL_CONTROLLER_BUTTON_Y),
        tap("Back", SDL_CONTROLLER_BUTTON_BACK),
        tap("a shoulder button", SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
        {"the right stick and a trigger", [](Pad& pad) {
             // Full deflection on axes that don't steer; the velocity must stay at 0.
             pad.move(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
             pad.move(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
             pad.move(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
         }, 0, 0},
    };
    for (const Step& step : steps) {
        run(step);
        EXPECT_FALSE(game().menu_on) << step.what;
    }
    // The single 4 is the pause recorded by start_race. Another start would have added a second
    // entry.
    EXPECT_EQ(sleep.pauses, std::vector<int>{4}) << "no button started another race";
}

TEST_F(ControllerTest, OnTheTitleScreenAOrStartStartsARaceAndNothingElseActs) {
    struct Case {
        SDL_GameControllerButton button;
        bool starts;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, true},           {SDL_CONTROLLER_BUTTON_START, true},
        {SDL_CONTROLLER_BUTTON_B, false},          {SDL_CONTROLLER_BUTTON_X, false},
        {SDL_CONTROLLER_BUTTON_Y, false},          {SDL_CONTROLLER_BUTTON_BACK, false},
        {SDL_CONTROLLER_BUTTON_GUIDE, false},      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, false},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false},
    };
    plug_in();
    for (const Case& c : cases) {
        const char* name = SDL_GameControllerGetStringForButton(c.button);
        game().menu_on = true;
        // A marker that steering can't produce, since it works in steps of 5. If 3 is still there
        // the car was left alone; 0 means that a race start placed it anew.
        game().player.dx = 3;
        // Clears the pauses of the case before, so that each case is judged by its own.
        sleep.pauses.clear();
        pad_->press(c.button);
        EXPECT_FALSE(game().process_events()) << name;
        EXPECT_EQ(!game().menu_on, c.starts) << name;
        EXPECT_EQ(sleep.pauses, c.starts ? std::vector<int>{4} : std::vector<int>{}) << name;
        EXPECT_EQ(game().player.dx, c.starts ? 0 : 3) << name;
        // Lets go before the next case. After A or Start this release arrives in the running race
        // and must be harmless there.
        pad_->release(c.button);
        EXPECT_FALSE(game().process_events()) << name;
    }
    game().menu_on = true;
    game().player.dx = 3;
    // Full left, which gives -5 in a race, must leave the marker as it is on the title screen.
    pad_->move(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_FALSE(game().process_events());
    EXPECT_TRUE(game().menu_on) << "the stick on the title screen";
    EXPECT_EQ(game().player.dx, 3) << "the stick on the title screen";
}

TEST_F(ControllerTest, AControllerRemovedWhileItHoldsADirectionLetsGoOfIt) {
    const Step held[] = {
        {"D-pad Left", [](Pad& pad) { pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT); }, -5, 0},
        stick("stick down and right", 32767, 32767, 5, 5),
        {"D-pad Up and stick left", [](Pad& pad) {
             pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
             pad.move(SDL_CONTROLLER_AXIS_LEFTX, -32768);
         }, -5, -5},
    };
    start_race();
    for (const Step& step : held) {
        plug_in();
        // Taken now because pad_ is empty after the reset, while the ID can still be used to ask
        // SDL.
        const SDL_JoystickID id = pad_->id();
        run(step);
        // Unplugs the controller with the direction still held; the test sends no release. The
        // game has to drop the held directions itself, or the car would drive on with nobody
        // steering.
        pad_.reset();
        EXPECT_FALSE(game().process_events());
        EXPECT_EQ(game().player.dx, 0) << step.what;
        EXPECT_EQ(game().player.dy, 0) << step.what;
        EXPECT_FALSE(game_holds(id)) << "the game closed the removed controller";
    }
}

// Each controller holds one axis, later Right and pad_ Up, so that removing one shows whether the
// game keeps their directions apart.
TEST_F(ControllerTest, ControllersPresentAtStartAndPluggedInLaterAllSteer) {
    pad_.emplace();  // there before the game starts
    std::optional<Pad> later;
    start_race();
    later.emplace();  // plugged in during the race
    EXPECT_FALSE(game().process_events());

    later->press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(game().player.dx, 5);
    pad_->press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(game().player.dy, -5);

    const SDL_JoystickID gone = pad_->id();
    // Only the Up of the removed controller may go: dy returns to 0, while dx stays at 5 until the
    // other pad lets go.
    pad_.reset();
    EXPECT_FALSE(game().process_events());
    EXPECT_FALSE(game_holds(gone));
    EXPECT_EQ(game().player.dy, 0);
    EXPECT_EQ(game().player.dx, 5) << "the other controller still holds Right";
    later->release(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(game().player.dx, 0);
}

TEST_F(ControllerTest, InputDuringThePausesWaitsForTheNextCall) {
    Pad& pad = plug_in();
    // While it lives, this stands in for the fixture's sleep and records the pauses. Its callback
    // runs inside process_events, so Left goes down while the game is still handling the A press.
    FakeSleep pressing_sleep([&](int) { pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT); });
    pad.press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(pressing_sleep.pauses, std::vector<int>{4});
    // The batch was taken before the pause, so Left isn't part of it and shows only after the next
    // call.
    EXPECT_EQ(game().player.dx, 0);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(game().player.dx, -5);
}

// SDL renumbers the devices when one goes: an arrival already taken off the
// queue with its batch names a device index that has moved by the time the
// game handles it.
TEST_F(ControllerTest, AControllerArrivingAsAnotherGoesIsOpened) {
    plug_in();
    std::optional<Pad> second;
    // Unplugs the first controller during the pause that Space brings about, after the arrival of
    // the second is queued but before it is handled.
    FakeSleep unplugging_sleep([&](int) { pad_.reset(); });
    ::press(SDLK_SPACE);
    // Queued behind Space. If the two pads are devices 0 and 1, the second becomes 0 when the
    // first goes, and the index 1 in its arrival event no longer names a device.
    second.emplace();
    EXPECT_FALSE(game().process_events());
    ASSERT_FALSE(game().menu_on);
    // A second call, for events that came up during the pause. By then the second pad must be
    // open, or its Right below would not steer.
    EXPECT_FALSE(game().process_events());
    second->press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_FALSE(game().process_events());
    EXPECT_EQ(game().player.dx, 5);
}

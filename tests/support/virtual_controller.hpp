#pragma once

#include "sdl_deleter.hpp"

#include <SDL_gamecontroller.h>
#include <SDL_joystick.h>

// A game controller that lives only in SDL's virtual joystick driver, plugged
// in for the life of the object unless unplugged before. Its buttons and left
// stick are set here and reach the game, as a real controller's do, when SDL
// next pumps its events.
class VirtualController {
public:
    VirtualController();
    ~VirtualController();
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    void press(SDL_GameControllerButton button);
    void release(SDL_GameControllerButton button);
    // One axis of a stick, or a trigger, from -32768 to 32767.
    void move(SDL_GameControllerAxis axis, Sint16 value);
    void unplug();

    SDL_JoystickID id() const { return id_; }

private:
    void set_button(SDL_GameControllerButton button, Uint8 state);

    SDL_JoystickID id_ = -1;
    // The test's own handle, through which the buttons and axes are set.
    SdlPtr<SDL_GameController, SDL_GameControllerClose> handle_;
};

#pragma once

#include "key_action.hpp"
#include "sdl_deleter.hpp"

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <map>
#include <vector>

// The game controllers that are connected, each open while it is, and the
// keys they stand in for: the D-pad and the left stick are the arrow keys, A
// and Start are Space.
class GameControllers {
public:
    // The key actions that `event` stands for: none for an event that is not
    // a controller's or a button that means nothing to the game. A controller
    // that is connected is opened, one that is removed is closed.
    std::vector<KeyAction> translate(const SDL_Event& event);

private:
    struct Controller {
        SdlPtr<SDL_GameController, SDL_GameControllerClose> handle;
        // The arrow key each axis of the left stick holds down, SDLK_UNKNOWN for none.
        SDL_Keycode stick_x = SDLK_UNKNOWN;
        SDL_Keycode stick_y = SDLK_UNKNOWN;
    };

    void open_new();
    std::vector<KeyAction> button(const SDL_ControllerButtonEvent& event);
    std::vector<KeyAction> stick(const SDL_ControllerAxisEvent& event);

    std::map<SDL_JoystickID, Controller> controllers_;
};

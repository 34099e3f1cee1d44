#include "game_controllers.hpp"

namespace {

// A stick axis presses its arrow key once it is pushed past half of its range
// and lets go only back inside the smaller dead zone, so that a stick resting
// near the threshold does not press and release by turns.
constexpr int STICK_PRESS = 16384;
constexpr int STICK_DEAD_ZONE = 8192;

SDL_Keycode key_of(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START: return SDLK_SPACE;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
        default: return SDLK_UNKNOWN;
    }
}

// The arrow key that a stick axis at `value` holds, given the one it held.
SDL_Keycode stick_key(int value, SDL_Keycode held, SDL_Keycode negative, SDL_Keycode positive) {
    if (value < -STICK_PRESS) {
        return negative;
    }
    if (value > STICK_PRESS) {
        return positive;
    }
    if ((held == negative && value <= -STICK_DEAD_ZONE) ||
        (held == positive && value >= STICK_DEAD_ZONE)) {
        return held;
    }
    return SDLK_UNKNOWN;
}

// Lets go of the key `held` and presses `now`, where they differ.
void move_stick(SDL_Keycode& held, SDL_Keycode now, std::vector<KeyAction>& actions) {
    if (now == held) {
        return;
    }
    if (held != SDLK_UNKNOWN) {
        actions.push_back({held, false});
    }
    if (now != SDLK_UNKNOWN) {
        actions.push_back({now, true});
    }
    held = now;
}

}  // namespace

std::vector<KeyAction> GameControllers::translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: open_new(); return {};
        // SDL lets go of a removed controller's buttons and centres its axes
        // before it reports the removal: the keys it held are released by then.
        case SDL_CONTROLLERDEVICEREMOVED: controllers_.erase(event.cdevice.which); return {};
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return button(event.cbutton);
        case SDL_CONTROLLERAXISMOTION: return stick(event.caxis);
        default: return {};
    }
}

// The device index in an arrival event may be stale by the time the game
// handles it (SDL renumbers devices when one goes, and the event was taken off
// its queue with its batch), so every arrival opens whatever controller is not
// open yet. One that SDL cannot open is left out: the game plays on with the
// others and the keyboard.
void GameControllers::open_new() {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (id < 0 || controllers_.count(id) != 0 || !SDL_IsGameController(index)) {
            continue;
        }
        if (SDL_GameController* handle = SDL_GameControllerOpen(index)) {
            controllers_[id].handle.reset(handle);
        }
    }
}

std::vector<KeyAction> GameControllers::button(const SDL_ControllerButtonEvent& event) {
    const SDL_Keycode key = key_of(static_cast<SDL_GameControllerButton>(event.button));
    if (controllers_.count(event.which) == 0 || key == SDLK_UNKNOWN) {
        return {};
    }
    return {{key, event.type == SDL_CONTROLLERBUTTONDOWN}};
}

std::vector<KeyAction> GameControllers::stick(const SDL_ControllerAxisEvent& event) {
    const auto found = controllers_.find(event.which);
    if (found == controllers_.end()) {
        return {};
    }
    Controller& controller = found->second;
    std::vector<KeyAction> actions;
    if (event.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        move_stick(controller.stick_x,
                   stick_key(event.value, controller.stick_x, SDLK_LEFT, SDLK_RIGHT), actions);
    } else if (event.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        move_stick(controller.stick_y,
                   stick_key(event.value, controller.stick_y, SDLK_UP, SDLK_DOWN), actions);
    }
    return actions;
}

#include "virtual_controller.hpp"

#include <SDL_error.h>
#include <SDL_events.h>
#include <SDL_hints.h>

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

int live_controllers = 0;

int device_index_of(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            return i;
        }
    }
    return -1;
}

}  // namespace

VirtualController::VirtualController() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual test controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        fail("SDL_JoystickAttachVirtualEx");
    }
    // SDL maps a virtual joystick of the game controller type by itself.
    if (!SDL_IsGameController(index)) {
        fail("the virtual joystick is no game controller");
    }
    id_ = SDL_JoystickGetDeviceInstanceID(index);
    handle_.reset(SDL_GameControllerOpen(index));
    if (!handle_) {
        fail("SDL_GameControllerOpen");
    }
    // The dummy video driver's window never has the keyboard focus, and
    // without it SDL holds back controller input.
    if (live_controllers++ == 0) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
}

VirtualController::~VirtualController() {
    unplug();
    if (--live_controllers == 0) {
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    }
}

void VirtualController::press(SDL_GameControllerButton button) { set_button(button, SDL_PRESSED); }

void VirtualController::release(SDL_GameControllerButton button) {
    set_button(button, SDL_RELEASED);
}

// Through the controller's own mapping to its joystick, whatever numbering
// SDL gave the virtual joystick's buttons and axes.
void VirtualController::set_button(SDL_GameControllerButton button, Uint8 state) {
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(handle_.get(), button);
    if (bind.bindType != SDL_CONTROLLER_BINDTYPE_BUTTON ||
        SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(handle_.get()),
                                     bind.value.button, state) != 0) {
        fail(std::string("setting the virtual button ") + SDL_GameControllerGetStringForButton(button));
    }
}

void VirtualController::move(SDL_GameControllerAxis axis, Sint16 value) {
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(handle_.get(), axis);
    if (bind.bindType != SDL_CONTROLLER_BINDTYPE_AXIS ||
        SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(handle_.get()), bind.value.axis,
                                   value) != 0) {
        fail(std::string("setting the virtual axis ") + SDL_GameControllerGetStringForAxis(axis));
    }
}

// SDL sends the removal (and lets go of what was held) while the test's
// handle still has the controller open, as a game that had it open would see.
void VirtualController::unplug() {
    if (!handle_) {
        return;
    }
    SDL_JoystickDetachVirtual(device_index_of(id_));
    handle_.reset();
}

#pragma once

#include <SDL_keycode.h>

// A press or a release of a key, as the keyboard gives it or as a game
// controller stands in for it.
struct KeyAction {
    SDL_Keycode key;
    bool pressed;
};

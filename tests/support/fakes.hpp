#pragma once

#include "constants.hpp"
#include "screen.hpp"
#include "sleep.hpp"

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <functional>
#include <utility>
#include <vector>

// Replaces the whole-seconds sleep for the life of the object, recording each
// pause and running `during` in its place. One made while another is in place
// hands the sleep back to that one when it goes.
class FakeSleep {
public:
    explicit FakeSleep(std::function<void(int)> during = {})
        : during_(std::move(during)), replaced_(replace_sleep_for_testing([this](int seconds) {
              pauses.push_back(seconds);
              if (during_) {
                  during_(seconds);
              }
          })) {}
    ~FakeSleep() { replace_sleep_for_testing(std::move(replaced_)); }
    FakeSleep(const FakeSleep&) = delete;
    FakeSleep& operator=(const FakeSleep&) = delete;

    std::vector<int> pauses;

private:
    std::function<void(int)> during_;
    std::function<void(int)> replaced_;
};

inline void push_key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

inline void press(SDL_Keycode key) { push_key(SDL_KEYDOWN, key); }
inline void release(SDL_Keycode key) { push_key(SDL_KEYUP, key); }

inline void push_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

inline bool same_color(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Draws across two presents: a GRAY fill and a RED 20x20 square at (10, 10),
// presented, then a WHITE 5x5 square at (100, 100), presented again. Afterwards
// (15, 15) must still be RED, (102, 102) WHITE and the rest GRAY.
inline void draw_across_two_presents(Screen& screen) {
    screen.fill(GRAY);
    screen.fill_rect({10, 10, 20, 20}, RED);
    screen.present();
    screen.fill_rect({100, 100, 5, 5}, WHITE);
    screen.present();
}

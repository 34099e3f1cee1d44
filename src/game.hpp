#pragma once

#include "car.hpp"
#include "font.hpp"
#include "game_controllers.hpp"
#include "key_action.hpp"
#include "lane.hpp"
#include "music.hpp"
#include "picture.hpp"
#include "screen.hpp"

#include <SDL_events.h>

#include <string>
#include <vector>

// The game's state and its per-frame work: the title screen in menu mode, the
// race in play mode.
class Game {
public:
    // Loads the start-up assets and builds the lanes and the cars.
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Handles the events pending at the moment of the call, the keyboard's and
    // the game controllers'; true on a quit request.
    bool process_events();
    // The race rules of one frame.
    void run_logic(Screen& screen);
    // Draws one line of `text` centred on (x, y).
    void draw_text(Screen& screen, const std::string& text, const Font& font, int x, int y,
                   SDL_Color main_color);
    void display_menu(Screen& screen);
    // Draws one race frame and advances the lanes and cars by one frame.
    void display_frame(Screen& screen);

    Picture image_intro;
    Music race_music;
    Font font_40;
    Font font_30;
    std::vector<Lane> lanes;
    std::vector<Car> cars;
    Car player;
    int score = 0;
    bool menu_on = true;
    GameControllers controllers;

private:
    std::vector<KeyAction> key_actions(const SDL_Event& event);
    void handle_menu_key(const KeyAction& action);
    void handle_play_key(const KeyAction& action);
    void start_race();
    void crash_into(Car& car, Screen& screen);
    void collide(Car& car, Car& com, Screen& screen);
};

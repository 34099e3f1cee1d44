#include "asset_loading.hpp"

#include "car.hpp"
#include "fakes.hpp"
#include "game.hpp"

#include <SDL_timer.h>

namespace {

// The title screen, a race start, a few race frames.
void play_briefly(Game& game, Screen& screen) {
    FakeSleep no_pauses;
    game.display_menu(screen);
    screen.present();
    press(SDLK_SPACE);
    game.process_events();
    for (int frame = 0; frame < 3; ++frame) {
        game.run_logic(screen);
        game.display_frame(screen);
        screen.present();
    }
    SDL_Delay(20);  // the mixer thread reads the music and mixes the sounds meanwhile
}

}  // namespace

void load_through_the_game(Loader loader, Screen& screen) {
    if (loader == Loader::game) {
        Game game;
        play_briefly(game, screen);
    } else {
        Car car;
        car.load_random();
        car.draw(screen);
        car.load();
        car.draw(screen);
    }
}

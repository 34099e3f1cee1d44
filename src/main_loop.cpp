/*
 * Repeats one frame at a time; menu_on is read after the events, so a change they make shows at
 * once.
 */
#include "main_loop.hpp"

void run_main_loop(Screen& screen, Game& game, FramePacer& clock) {
    bool done = false;
    while (!done) {
        done = game.process_events();
        if (game.menu_on) {
            game.display_menu(screen);
        } else {
            game.run_logic(screen);
            game.display_frame(screen);
        }
        screen.present();
        clock.wait();
    }
}

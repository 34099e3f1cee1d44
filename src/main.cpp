#include "display.hpp"
#include "fatal_error.hpp"
#include "frame_pacer.hpp"
#include "game.hpp"
#include "main_loop.hpp"
#include "media.hpp"
#include "quit_signals.hpp"
#include "screen.hpp"
#include "standard_streams.hpp"

// Where a platform enters programs elsewhere (WinMain), SDL.h renames this main for SDL2main to call.
#include <SDL.h>

#include <exception>

namespace {

void play() {
    Screen screen;
    FramePacer clock;
    Game game;
    run_main_loop(screen, game, clock);
}  // the Game and everything it holds go first, the window after them

}  // namespace

int main(int, char**) {
    keep_standard_streams_open();  // before anything is opened
    catch_quit_signals();          // next: SDL's drivers may write to stderr while they start
    declare_dpi_awareness();
    MediaLibraries media;
    try {
        play();
        return 0;
    } catch (const FatalError& error) {
        report_fatal(error.what());
    } catch (const std::exception& error) {
        report_fatal(std::string("unexpected failure: ") + error.what());
    } catch (...) {
        report_fatal("unexpected failure");
    }
    return 1;
}

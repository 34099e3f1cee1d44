// A short scripted session of the real game, run by scripts/valgrind and, in
// the sanitizer build, by ctest: the title screen, a race, a crash, the title
// screen again, a second race (started with a game controller's Start) and a
// quit that arrives during a race frame.
// Then, as in main, the game is released before the media libraries shut
// down. Start it from the asset root (the repository root). Exits 0 when the
// session went as scripted.
#include "fakes.hpp"
#include "fatal_error.hpp"
#include "fatal_report.hpp"
#include "frame_pacer.hpp"
#include "game.hpp"
#include "main_loop.hpp"
#include "media.hpp"
#include "screen.hpp"
#include "virtual_controller.hpp"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int TITLE_FRAMES = 3;
constexpr int RACE_FRAMES_BEFORE_CRASH = 30;
constexpr int RACE_FRAMES_BEFORE_QUIT = 20;
constexpr int FRAME_LIMIT = 500;

// Decides, at the end of each main-loop iteration, what the player does next.
class Script {
public:
    Script(Game& game, VirtualController& pad) : game_(game), pad_(pad) {}

    void after_frame(int frame) {
        if (frame > FRAME_LIMIT) {
            throw FatalError("the scripted session never reached its end");
        }
        if (game_.menu_on) {
            if (++title_frames_ == TITLE_FRAMES) {
                if (races_ == 0) {
                    press(SDLK_SPACE);
                } else {
                    pad_.press(SDL_CONTROLLER_BUTTON_START);
                }
                race_frames_ = 0;
                title_frames_ = 0;
                ++races_;
            }
            return;
        }
        ++race_frames_;
        pad_.release(SDL_CONTROLLER_BUTTON_START);
        if (races_ == 1 && race_frames_ == RACE_FRAMES_BEFORE_CRASH) {
            put_player_on_traffic();
        } else if (races_ == 2 && race_frames_ == RACE_FRAMES_BEFORE_QUIT) {
            press(SDLK_LEFT);  // still handled: the quit comes in the same batch
            push_quit();
            quit_sent_after_ = frame;
        }
    }

    int races() const { return races_; }
    int quit_sent_after() const { return quit_sent_after_; }

private:
    void put_player_on_traffic() {
        Car& victim = game_.cars[0];
        victim.y = 300;
        game_.player.x = victim.x;
        game_.player.y = victim.y + 20;
        press(SDLK_UP);
    }

    Game& game_;
    VirtualController& pad_;
    int title_frames_ = 0;
    int race_frames_ = 0;
    int races_ = 0;
    int quit_sent_after_ = -1;
};

bool run_session() {
    FakeSleep pauses;
    FramePacer::Clock::time_point now{};
    int frames = 0;
    VirtualController pad;  // there from the start
    Screen screen;
    Game game;
    Script script(game, pad);
    FramePacer pacer({[&] { return now; },
                      [&](FramePacer::Clock::time_point deadline) {
                          now = deadline;
                          script.after_frame(++frames);
                      }});
    run_main_loop(screen, game, pacer);

    // The iteration in which the quit arrived ran to its end: it steered,
    // drew a race frame, presented it and was paced.
    const bool as_scripted = pauses.pauses == std::vector<int>{4, 1, 4} && script.races() == 2 &&
                             frames == script.quit_sent_after() + 1 && !game.menu_on &&
                             game.player.dx == -5 &&
                             screen.present_count() >= static_cast<std::uint64_t>(frames);
    std::cout << "scripted session: " << frames << " frames, " << script.races()
              << " races, pauses";
    for (int seconds : pauses.pauses) {
        std::cout << ' ' << seconds;
    }
    std::cout << (as_scripted ? ": as scripted" : ": NOT as scripted") << std::endl;
    return as_scripted;
}  // the Game goes first, then the window, as in main

}  // namespace

int main(int, char**) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    MediaLibraries media;
    try {
        return run_session() ? EXIT_SUCCESS : 2;
    } catch (const FatalError& error) {
        report_fatal(error.what());
    } catch (const std::exception& error) {
        std::cerr << "scripted session: " << error.what() << std::endl;
    }
    return EXIT_FAILURE;
}

// Peak resident memory of a scripted headless session: the title screen, a
// race of a minute of game time, a crash, the title screen again, then quit.
// The main loop runs on a fake clock and the pauses are skipped, so the whole
// session takes a second or so; what it loads and draws is the real game's.

#include "bench_support.hpp"
#include "fakes.hpp"

#include "frame_pacer.hpp"
#include "game.hpp"
#include "main_loop.hpp"
#include "media.hpp"
#include "screen.hpp"
#include "sleep.hpp"

#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int TITLE_FRAMES = 60;
constexpr int RACE_FRAMES = 3600;

// Runs at the end of every frame, on the fake clock, and plays the session.
class Script {
public:
    explicit Script(Game& game) : game_(game) {}

    FramePacer::TimeSource time_source() {
        return {[this] { return now_; },
                [this](FramePacer::Clock::time_point deadline) {
                    now_ = deadline;
                    after_frame();
                }};
    }

    int title_frames = 0;
    int race_frames = 0;
    bool crashed = false;

private:
    void after_frame() {
        if (game_.menu_on) {
            ++title_frames;
        } else {
            ++race_frames;
        }
        if (!started_ && title_frames == TITLE_FRAMES) {
            started_ = true;
            press(SDLK_SPACE);
        } else if (started_ && !game_.menu_on && race_frames == 1) {
            // Out of the traffic's way until the crash is due.
            game_.player.x = -game_.player.width;
        } else if (started_ && !game_.menu_on && race_frames == RACE_FRAMES) {
            Car& victim = game_.cars[0];
            victim.y = 300;
            game_.player.x = victim.x;
            game_.player.y = victim.y + 50;
        } else if (started_ && game_.menu_on && !crashed) {
            crashed = true;
            crash_title_frame_ = title_frames;
        } else if (crashed && title_frames == crash_title_frame_ + TITLE_FRAMES) {
            push_quit();
        }
        if (title_frames + race_frames > 10 * (TITLE_FRAMES + RACE_FRAMES)) {
            throw std::runtime_error("the scripted session did not go as planned");
        }
    }

    Game& game_;
    FramePacer::Clock::time_point now_{};
    bool started_ = false;
    int crash_title_frame_ = 0;
};

}  // namespace

int main() {
    use_headless_drivers();
    enter_source_dir();
    replace_sleep_for_testing([](int) {});
    {
        MediaLibraries media;
        Screen screen;
        Game game;
        Script script(game);
        FramePacer pacer(script.time_source());
        run_main_loop(screen, game, pacer);
        std::printf("session: %d title frames, %d race frames, crashed: %s, final score %d\n",
                    script.title_frames, script.race_frames, script.crashed ? "yes" : "no",
                    game.score);
        if (!script.crashed) {
            print_result("peak RSS, scripted session", "the session never crashed", "<= 40 MB",
                         false);
            return 1;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double megabytes = usage.ru_maxrss * 1024.0 / 1e6;  // ru_maxrss is in KiB
    print_result("peak RSS, scripted session (title, race, crash, title)",
                 fixed(megabytes, 1) + " MB (getrusage)", "<= 40 MB", megabytes <= 40);
    return 0;
}

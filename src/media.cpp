#include "media.hpp"

#include "display.hpp"
#include "fatal_error.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <initializer_list>
#include <optional>

namespace {

struct StartState {
    bool audio_open = false;
    std::string audio_error = "the audio device was never opened";
    std::optional<std::string> video_error;  // why the video subsystem did not start
};

StartState& start_state() {
    static StartState state;
    return state;
}

// SDL's drivers that run without showing anything to anyone. SDL 2 falls back
// to one of them when no display can be reached; the game then only uses
// them when asked to through SDL's own SDL_VIDEODRIVER variable (or hint).
bool shows_no_window(const char* driver) {
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (driver && SDL_strcasecmp(driver, invisible) == 0) {
            return true;
        }
    }
    return false;
}

bool video_driver_requested() {
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return requested && *requested;
}

std::string no_display_report(const std::string& reasons) {
    return "no display to show the window on (" + reasons + ")";
}

// SDL's reason for each driver that could show a window.
std::string why_no_display() {
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (shows_no_window(driver)) {
            continue;
        }
        SDL_ClearError();
        if (SDL_VideoInit(driver) == 0) {
            SDL_VideoQuit();
            continue;
        }
        reasons += std::string(reasons.empty() ? "" : "; ") + SDL_GetError();
    }
    return no_display_report(reasons.empty() ? std::string("no video driver") : reasons);
}

void start_video(StartState& state) {
    const std::string avoided = keep_sdl_off_unusable_displays();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // SDL 2 falls back to a windowless driver where no display answers;
        // SDL 3 (under sdl2-compat) fails here instead.
        state.video_error = !avoided.empty() ? no_display_report(avoided + "; " + SDL_GetError())
                            : video_driver_requested() ? SDL_GetError()
                                                       : why_no_display();
        return;
    }
    if (shows_no_window(SDL_GetCurrentVideoDriver()) && !video_driver_requested()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.video_error = why_no_display();
    }
}

void open_audio(StartState& state) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, AUDIO_S16SYS, 2, AUDIO_BUFFER_FRAMES) != 0) {
        state.audio_error = SDL_GetError();
        return;
    }
    Mix_AllocateChannels(MIXING_CHANNELS);
    Mix_Volume(-1, EFFECT_VOLUME);
    Mix_VolumeMusic(MUSIC_VOLUME);
    state.audio_open = true;
}

// Game controllers are a convenience: where SDL's joystick support does not
// start (no joystick devices or drivers on the system), the game is played
// with the keyboard alone and says nothing.
void start_game_controllers() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace

bool windowless_video_requested() {
    return shows_no_window(SDL_GetHint(SDL_HINT_VIDEODRIVER));
}

MediaLibraries::MediaLibraries() {
    StartState& state = start_state();
    state = StartState{};
    SDL_Init(0);
    start_video(state);
    open_audio(state);
    start_game_controllers();
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    SDL_ClearError();
}

MediaLibraries::~MediaLibraries() {
    if (start_state().audio_open) {
        Mix_CloseAudio();
        start_state().audio_open = false;
    }
    Mix_Quit();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

bool audio_is_open() {
    return start_state().audio_open;
}

std::string audio_open_error() {
    return start_state().audio_error;
}

void require_video(const std::string& what) {
    if (const auto& error = start_state().video_error) {
        throw FatalError(what + ": the video system did not start: " + *error);
    }
}

void restart_video(const std::string& what) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw FatalError(what + "; the video system did not start again: " + SDL_GetError());
    }
}

bool video_shows_no_window() {
    return shows_no_window(SDL_GetCurrentVideoDriver());
}

#include "media.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace {

struct StartState {
    bool audio_open = false;
    std::string audio_error = "the audio device was never opened";
    std::string video_error;
};

StartState& start_state() {
    static StartState state;
    return state;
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

}  // namespace

MediaLibraries::MediaLibraries() {
    StartState& state = start_state();
    state = StartState{};
    SDL_Init(0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.video_error = SDL_GetError();
    }
    open_audio(state);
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

bool audio_is_open() { return start_state().audio_open; }

std::string audio_open_error() { return start_state().audio_error; }

std::string video_start_error() { return start_state().video_error; }

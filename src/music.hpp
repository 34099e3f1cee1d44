#pragma once

#include "sdl_deleter.hpp"

#include <SDL_mixer.h>

#include <string>

// One music track. The mixer plays at most one track at a time. Movable, never copied.
class Music {
public:
    // Fails when no audio device is open, naming that as the cause.
    static Music load(const std::string& path);

    // Starts the track from its beginning, looping forever.
    void play_looping() const;

    // Stops whatever track is playing; sound effects run on.
    static void stop();

private:
    explicit Music(Mix_Music* music) : music_(music) {}

    SdlPtr<Mix_Music, Mix_FreeMusic> music_;
};

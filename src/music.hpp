#pragma once

#include "sdl_deleter.hpp"

#include <SDL_mixer.h>

#include <memory>
#include <string>

// One music track. The mixer plays at most one track at a time. Movable, never copied.
class Music {
public:
    // Fails when no audio device is open, naming that as the cause.
    static Music load(const std::string& path);
    Music(Music&&) = default;
    // Not assignable: a track must go before the bytes it plays from.
    Music& operator=(Music&&) = delete;

    // Starts the track from its beginning, looping forever.
    void play_looping() const;

    // Stops whatever track is playing; sound effects run on.
    static void stop();

private:
    Music(std::unique_ptr<const std::string> bytes, Mix_Music* music);

    std::unique_ptr<const std::string> bytes_;  // the file; outlives music_, which reads it
    SdlPtr<Mix_Music, Mix_FreeMusic> music_;
};

#pragma once

#include "sdl_deleter.hpp"

#include <SDL_mixer.h>

#include <string>

// A decoded WAV sound effect. Movable, never copied.
class Sound {
public:
    static Sound load(const std::string& path);

    // Starts the sound once on a free mixing channel and returns at once.
    // When every channel is busy the sound is dropped.
    void play() const;

    Mix_Chunk* chunk() const { return chunk_.get(); }

private:
    explicit Sound(Mix_Chunk* chunk) : chunk_(chunk) {}

    SdlPtr<Mix_Chunk, Mix_FreeChunk> chunk_;
};

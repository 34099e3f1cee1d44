#include "sound.hpp"

#include "fatal_error.hpp"

Sound Sound::load(const std::string& path) {
    Sound sound{Mix_LoadWAV(path.c_str())};
    if (!sound.chunk_) {
        fail_file("cannot load the sound", path);
    }
    return sound;
}

void Sound::play() const { Mix_PlayChannel(-1, chunk_.get(), 0); }

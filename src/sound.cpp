#include "sound.hpp"

#include "fatal_error.hpp"

Sound Sound::load(const std::string& path) {
    // The file is closed here rather than by the mixer, which leaves it open
    // on some of its failures (a file of four bytes of no known format).
    SdlPtr<SDL_RWops, SDL_RWclose> file(SDL_RWFromFile(path.c_str(), "rb"));
    if (!file) {
        fail_file("cannot load the sound", path);
    }
    Sound sound{Mix_LoadWAV_RW(file.get(), 0)};
    if (!sound.chunk_) {
        fail_file("cannot load the sound", path);
    }
    return sound;
}

void Sound::play() const { Mix_PlayChannel(-1, chunk_.get(), 0); }

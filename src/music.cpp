#include "music.hpp"

#include "fatal_error.hpp"
#include "media.hpp"

Music Music::load(const std::string& path) {
    if (!audio_is_open()) {
        throw FatalError("no usable audio device for the music \"" + path +
                         "\": " + audio_open_error());
    }
    Music music{Mix_LoadMUS(path.c_str())};
    if (!music.music_) {
        fail_file("cannot load the music", path);
    }
    return music;
}

void Music::play_looping() const {
    if (Mix_PlayMusic(music_.get(), -1) != 0) {
        fail_sdl("cannot play the music");
    }
}

void Music::stop() { Mix_HaltMusic(); }

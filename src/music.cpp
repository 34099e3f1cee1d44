#include "music.hpp"

#include "fatal_error.hpp"
#include "media.hpp"

#include <SDL_rwops.h>

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t little_endian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// SDL_mixer's WAV stream divides by the channel count of the file's "fmt "
// chunk, kept in one byte, without checking it: a count of 0 (or of a
// multiple of 256) would end the program with a division by zero. True when
// the file is a WAV whose format chunk declares such a count; anything else is
// left to the mixer to judge.
bool wav_declares_no_channels(const std::string& path) {
    SdlPtr<SDL_RWops, SDL_RWclose> file(SDL_RWFromFile(path.c_str(), "rb"));
    unsigned char riff[12];
    if (!file || SDL_RWread(file.get(), riff, sizeof riff, 1) != 1 ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return false;
    }
    unsigned char chunk[8];
    while (SDL_RWread(file.get(), chunk, sizeof chunk, 1) == 1) {
        const std::uint32_t size = little_endian(chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[4];
            return size >= sizeof format && SDL_RWread(file.get(), format, sizeof format, 1) == 1 &&
                   little_endian(format + 2, 2) % 256 == 0;
        }
        if (SDL_RWseek(file.get(), size + (size & 1), RW_SEEK_CUR) < 0) {
            return false;
        }
    }
    return false;
}

}  // namespace

Music Music::load(const std::string& path) {
    if (!audio_is_open()) {
        throw FatalError("no usable audio device for the music \"" + path +
                         "\": " + audio_open_error());
    }
    if (wav_declares_no_channels(path)) {
        throw FatalError("cannot load the music \"" + path +
                         "\": its WAV format chunk declares no channels");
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

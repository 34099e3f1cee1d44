#include "music.hpp"

#include "asset_file.hpp"
#include "fatal_error.hpp"
#include "media.hpp"
#include "wav_file.hpp"

#include <utility>

namespace {

// Half an hour of CD-quality stereo sound.
constexpr std::uint64_t MUSIC_FILE_MOST_BYTES = 256ull << 20;

constexpr const char* FAILURE = "cannot load the music";

}  // namespace

Music::Music(std::unique_ptr<const std::string> bytes, Mix_Music* music)
    : bytes_(std::move(bytes)), music_(music) {}

Music Music::load(const std::string& path) {
    if (!audio_is_open()) {
        throw FatalError("no usable audio device for the music \"" + path +
                         "\": " + audio_open_error());
    }
    auto bytes = std::make_unique<const std::string>(
        read_asset_file(path, "cannot load the music", MUSIC_FILE_MOST_BYTES));
    if (!is_wav_file(*bytes)) {
        fail_file(FAILURE, path, "not a WAV file");
    }
    if (const auto fault = wav_music_fault(*bytes)) {
        fail_file(FAILURE, path, *fault);
    }
    // The mixer streams the track from these bytes while it plays, so the
    // Music keeps them.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    Mix_Music* loaded = memory ? Mix_LoadMUS_RW(memory, 1) : nullptr;
    if (!loaded) {
        fail_file("cannot load the music", path);
    }
    return Music{std::move(bytes), loaded};
}

void Music::play_looping() const {
    if (Mix_PlayMusic(music_.get(), -1) != 0) {
        fail_sdl("cannot play the music");
    }
}

void Music::stop() {
    Mix_HaltMusic();
}

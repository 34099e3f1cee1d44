/*
 * Reads a WAV track into memory, checks it, and hands it to the mixer, which one Music at a time
 * plays through.
 */
#include "music.hpp"

#include "asset_kind.hpp"
#include "fatal_error.hpp"
#include "media.hpp"
#include "wav_file.hpp"

#include <utility>

namespace {

// Half an hour of CD-quality stereo sound.
constexpr std::uint64_t MUSIC_FILE_MOST_BYTES = 256ull << 20;

// The second check sees only bytes that passed the first; an empty result means both passed.
std::optional<std::string> music_fault(const std::string& bytes) {
    if (auto fault = wav_form_fault(bytes)) {
        return fault;
    }
    return wav_music_fault(bytes);
}

}  // namespace

Music::Music(std::unique_ptr<const std::string> bytes, Mix_Music* music)
    : bytes_(std::move(bytes)), music_(music) {}

Music Music::load(const std::string& path) {
    // Tested before the file is read, so a missing device is not reported as a bad file.
    if (!audio_is_open()) {
        throw FatalError("no usable audio device for the music \"" + path +
                         "\": " + audio_open_error());
    }
    const AssetKind music{"cannot load the music", MUSIC_FILE_MOST_BYTES, music_fault};
    // The mixer streams the track from these bytes while it plays, so the
    // Music keeps them.
    auto bytes = std::make_unique<const std::string>(read_checked_asset(path, music));
    // The 1 has the mixer close the memory stream itself.
    Mix_Music* loaded = decode_asset(*bytes, music, path,
                                     [](SDL_RWops* memory) { return Mix_LoadMUS_RW(memory, 1); });
    // Moving the pointer leaves the string at its address, so the track's view of it stays valid.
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

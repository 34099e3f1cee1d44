#include "sound.hpp"

#include "asset_file.hpp"
#include "fatal_error.hpp"
#include "wav_file.hpp"

namespace {

// No sound effect the game plays comes near this.
constexpr std::uint64_t SOUND_FILE_MOST_BYTES = 64ull << 20;
// About 47 seconds in the mixer's format (the longest effect plays under two):
// the mixer converts a sound whole as it loads, and a few bytes at a low
// sample rate become many megabytes, and seconds of resampling, at its own.
constexpr std::uint64_t SOUND_DECODED_MOST_BYTES = 8ull << 20;

constexpr const char* FAILURE = "cannot load the sound";

// Nothing when the mixer is closed: loading then fails on its own.
std::optional<std::string> sound_fault(const std::string& bytes) {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) {
        return std::nullopt;
    }
    const auto frame_bytes = static_cast<std::uint32_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return wav_sound_fault(bytes, {SOUND_FILE_MOST_BYTES, SOUND_DECODED_MOST_BYTES,
                                   static_cast<std::uint32_t>(rate), frame_bytes});
}

}  // namespace

Sound Sound::load(const std::string& path) {
    const std::string bytes = read_asset_file(path, "cannot load the sound", SOUND_FILE_MOST_BYTES);
    // The mixer reads VOC, AIFF and the music formats too, picked by content.
    if (!is_wav_file(bytes)) {
        fail_file(FAILURE, path, "not a WAV file");
    }
    if (const auto fault = sound_fault(bytes)) {
        fail_file(FAILURE, path, *fault);
    }
    SdlPtr<SDL_RWops, SDL_RWclose> memory(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    Sound sound{memory ? Mix_LoadWAV_RW(memory.get(), 0) : nullptr};
    if (!sound.chunk_) {
        fail_file("cannot load the sound", path);
    }
    return sound;
}

void Sound::play() const {
    Mix_PlayChannel(-1, chunk_.get(), 0);
}

#include "sound.hpp"

#include "asset_kind.hpp"
#include "wav_file.hpp"

namespace {

// No sound effect the game plays comes near this.
constexpr std::uint64_t SOUND_FILE_MOST_BYTES = 64ull << 20;
// About 47 seconds in the mixer's format (the longest effect plays under two):
// the mixer converts a sound whole as it loads, and a few bytes at a low
// sample rate become many megabytes, and seconds of resampling, at its own.
constexpr std::uint64_t SOUND_DECODED_MOST_BYTES = 8ull << 20;

// With the mixer closed only the form is checked: loading then fails on its own.
std::optional<std::string> sound_fault(const std::string& bytes) {
    if (auto fault = wav_form_fault(bytes)) {
        return fault;
    }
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
    const AssetKind sound{"cannot load the sound", SOUND_FILE_MOST_BYTES, sound_fault};
    const std::string bytes = read_checked_asset(path, sound);
    return Sound{decode_asset(bytes, sound, path,
                              [](SDL_RWops* memory) { return Mix_LoadWAV_RW(memory, 1); })};
}

void Sound::play() const {
    Mix_PlayChannel(-1, chunk_.get(), 0);
}

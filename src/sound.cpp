#include "sound.hpp"

#include "asset_file.hpp"
#include "fatal_error.hpp"
#include "wav_file.hpp"

namespace {

// No sound effect the game plays comes near this.
constexpr std::uint64_t SOUND_FILE_MOST_BYTES = 64ull << 20;

}  // namespace

Sound Sound::load(const std::string& path) {
    const std::string bytes = read_asset_file(path, "cannot load the sound", SOUND_FILE_MOST_BYTES);
    // The mixer reads VOC, AIFF and the music formats too, picked by content.
    if (!is_wav_file(bytes)) {
        throw FatalError("cannot load the sound \"" + path + "\": not a WAV file");
    }
    SdlPtr<SDL_RWops, SDL_RWclose> memory(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    Sound sound{memory ? Mix_LoadWAV_RW(memory.get(), 0) : nullptr};
    if (!sound.chunk_) {
        fail_file("cannot load the sound", path);
    }
    return sound;
}

void Sound::play() const { Mix_PlayChannel(-1, chunk_.get(), 0); }

#pragma once

#include <cstdint>
#include <optional>
#include <string>

// "not a WAV file" unless `bytes` start as a WAV file does: a RIFF file of
// form "WAVE" (or, as SDL also reads them, a file that starts with the "WAVE"
// form alone). The mixer reads VOC, AIFF and the music formats too, picked by
// content, so nothing else may reach it.
std::optional<std::string> wav_form_fault(const std::string& bytes);

// What in a WAV file would make SDL_mixer's music reader fail unsafely, or
// nothing when nothing does, looking at the chunks where that reader finds them
// (SDL_mixer 2.6 skips no pad byte after a chunk of odd size, 2.8 does: a
// chunk of odd size before the samples is refused, and past the samples the
// chunks are checked where either finds them). The reader divides by the
// channel count of the "fmt " chunk, kept in one byte, without checking it; it
// reads as many loops as the "smpl" chunk claims, past the end of the chunk;
// it allocates what a chunk claims before reading it; and a sample rate far
// from the mixer's makes its resampler allocate for each buffer in proportion.
std::optional<std::string> wav_music_fault(const std::string& bytes);

// The bounds a sound effect is held to: SDL's reader allocates what a chunk
// claims before it reads it, and the mixer converts the whole sound at once
// into its own format.
struct WavSoundLimits {
    std::uint64_t most_chunk_bytes;    // more than any file the game reads holds
    std::uint64_t most_decoded_bytes;  // the sound in the mixer's format
    std::uint32_t mixer_rate;          // sample frames a second
    std::uint32_t mixer_frame_bytes;   // bytes of one sample frame, every channel
};

// What in a WAV sound effect would take SDL's sound reader, or the mixer's
// conversion, past `limits`, or make a sound of no sample frame; nothing when
// nothing does.
std::optional<std::string> wav_sound_fault(const std::string& bytes, const WavSoundLimits& limits);

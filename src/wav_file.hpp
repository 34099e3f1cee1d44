#pragma once

#include <string>

// True when `bytes` start as a WAV file does: a RIFF file of form "WAVE" (or,
// as SDL also reads them, a file that starts with the "WAVE" form alone).
bool is_wav_file(const std::string& bytes);

// What in a WAV file would make SDL_mixer's music reader fail unsafely, or
// empty when nothing does. The reader divides by the channel count of the
// "fmt " chunk, kept in one byte, without checking it, and it reads as many
// loops as the "smpl" chunk claims, past the end of the chunk.
std::string wav_music_fault(const std::string& bytes);

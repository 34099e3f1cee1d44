#include "wav_file.hpp"

#include <cstdint>

namespace {

constexpr std::size_t RIFF_HEADER_BYTES = 12;
constexpr std::size_t CHUNK_HEADER_BYTES = 8;
// The fixed part of a "smpl" chunk, then one record per loop.
constexpr std::uint64_t SAMPLER_FIXED_BYTES = 36;
constexpr std::uint64_t SAMPLER_LOOP_BYTES = 24;
constexpr std::size_t SAMPLER_LOOP_COUNT_AT = 28;

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

bool has_at(const std::string& bytes, std::size_t at, const char* four) {
    return bytes.size() >= at + 4 && bytes.compare(at, 4, four) == 0;
}

std::string fmt_fault(const std::string& bytes, std::size_t data_at, std::uint32_t size) {
    if (size >= 4 && data_at + 4 <= bytes.size() &&
        little_endian(bytes, data_at + 2, 2) % 256 == 0) {
        return "its WAV format chunk declares no channels";
    }
    return "";
}

std::string smpl_fault(const std::string& bytes, std::size_t data_at, std::uint32_t size) {
    if (size < SAMPLER_FIXED_BYTES || data_at + SAMPLER_FIXED_BYTES > bytes.size()) {
        return "its WAV sampler chunk (\"smpl\") is cut short";
    }
    const std::uint32_t loops = little_endian(bytes, data_at + SAMPLER_LOOP_COUNT_AT, 4);
    if (SAMPLER_FIXED_BYTES + SAMPLER_LOOP_BYTES * loops > size) {
        return "its WAV sampler chunk (\"smpl\") claims " + std::to_string(loops) +
               " loops, more than its " + std::to_string(size) + " bytes hold";
    }
    return "";
}

}  // namespace

bool is_wav_file(const std::string& bytes) {
    return (has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WAVE")) || has_at(bytes, 0, "WAVE");
}

std::string wav_music_fault(const std::string& bytes) {
    if (!has_at(bytes, 0, "RIFF") || !has_at(bytes, 8, "WAVE")) {
        return "";
    }
    std::uint64_t at = RIFF_HEADER_BYTES;
    while (at + CHUNK_HEADER_BYTES <= bytes.size()) {
        const auto chunk_at = static_cast<std::size_t>(at);
        const std::uint32_t size = little_endian(bytes, chunk_at + 4, 4);
        if (size == 0) {
            break;  // where the music reader stops reading chunks
        }
        const std::size_t data_at = chunk_at + CHUNK_HEADER_BYTES;
        std::string fault;
        if (has_at(bytes, chunk_at, "fmt ")) {
            fault = fmt_fault(bytes, data_at, size);
        } else if (has_at(bytes, chunk_at, "smpl")) {
            fault = smpl_fault(bytes, data_at, size);
        }
        if (!fault.empty()) {
            return fault;
        }
        at += CHUNK_HEADER_BYTES + size + (size & 1);
    }
    return "";
}

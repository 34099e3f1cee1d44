#include "wav_file.hpp"

#include <algorithm>

namespace {

constexpr std::size_t RIFF_HEADER_BYTES = 12;
constexpr std::size_t WAVE_FORM_BYTES = 4;  // a file that starts with "WAVE" alone
constexpr std::size_t CHUNK_HEADER_BYTES = 8;
// The fixed part of a "smpl" chunk, then one record per loop.
constexpr std::uint64_t SAMPLER_FIXED_BYTES = 36;
constexpr std::uint64_t SAMPLER_LOOP_BYTES = 24;
constexpr std::size_t SAMPLER_LOOP_COUNT_AT = 28;
// The "fmt " chunk's fields.
constexpr std::size_t FORMAT_TAG_AT = 0;
constexpr std::size_t FORMAT_CHANNELS_AT = 2;
constexpr std::size_t FORMAT_RATE_AT = 4;
constexpr std::size_t FORMAT_BITS_AT = 14;
constexpr std::size_t FORMAT_BITS_END = 16;
// SDL converts and mixes at most 8 channels.
constexpr std::uint32_t WAV_MOST_CHANNELS = 8;
// Far outside the rates in use (8 kHz to 384 kHz) on either side: the
// resampler's work and buffers grow with the ratio to the mixer's rate.
constexpr std::uint32_t WAV_LEAST_RATE = 1000;
constexpr std::uint32_t WAV_MOST_RATE = 384000;
// The format tags whose samples are as wide as the "fmt " chunk says (PCM,
// float, A-law, mu-law, extensible); others pack a sample in 4 bits at best.
constexpr std::uint32_t PLAIN_FORMAT_TAGS[] = {0x0001, 0x0003, 0x0006, 0x0007, 0xFFFE};
constexpr std::uint32_t LEAST_PLAIN_BITS = 8;
constexpr std::uint32_t PACKED_BITS = 4;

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

bool is_riff_wave(const std::string& bytes) {
    return has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WAVE");
}

struct Chunk {
    std::string id;
    std::size_t data_at;  // the first byte after its header
    std::uint32_t size;   // as it claims
    std::uint64_t held;   // of those, the bytes the file holds
};

// How a reader steps from one chunk to the next. SDL's sound reader skips
// the pad byte after a chunk of odd size, as RIFF lays them out, and so does
// SDL_mixer 2.8's music reader; 2.6's does not, so it meets a different chunk
// after one of odd size.
enum class Padding { skipped, not_skipped };

// Calls `visit` with each chunk whose header lies in the file, from `at` on,
// as a reader that steps as `padding` says meets them, until `visit` returns
// false.
template <typename Visit>
void for_each_chunk(const std::string& bytes, std::uint64_t at, Padding padding, Visit visit) {
    while (at + CHUNK_HEADER_BYTES <= bytes.size()) {
        const auto chunk_at = static_cast<std::size_t>(at);
        const std::uint32_t size = little_endian(bytes, chunk_at + 4, 4);
        const std::size_t data_at = chunk_at + CHUNK_HEADER_BYTES;
        const Chunk chunk{bytes.substr(chunk_at, 4), data_at, size,
                          std::min<std::uint64_t>(size, bytes.size() - data_at)};
        if (!visit(chunk)) {
            return;
        }
        at += CHUNK_HEADER_BYTES + size + (padding == Padding::skipped ? size & 1 : 0);
    }
}

std::optional<std::string> format_fault(const std::string& bytes, const Chunk& format) {
    if (format.held < FORMAT_CHANNELS_AT + 2) {
        return std::nullopt;  // the readers refuse it themselves
    }
    const std::uint32_t channels = little_endian(bytes, format.data_at + FORMAT_CHANNELS_AT, 2);
    if (channels % 256 == 0) {
        return "its WAV format chunk declares no channels";
    }
    if (channels > WAV_MOST_CHANNELS) {
        return "its WAV format chunk declares " + std::to_string(channels) +
               " channels, more than the " + std::to_string(WAV_MOST_CHANNELS) + " the mixer takes";
    }
    if (format.held < FORMAT_RATE_AT + 4) {
        return std::nullopt;
    }
    const std::uint32_t rate = little_endian(bytes, format.data_at + FORMAT_RATE_AT, 4);
    if (rate != 0 && (rate < WAV_LEAST_RATE || rate > WAV_MOST_RATE)) {
        return "its WAV format chunk declares a sample rate of " + std::to_string(rate) +
               " Hz, outside the " + std::to_string(WAV_LEAST_RATE) + " to " +
               std::to_string(WAV_MOST_RATE) + " Hz the game takes";
    }
    return std::nullopt;
}

std::optional<std::string> smpl_fault(const std::string& bytes, const Chunk& sampler) {
    if (sampler.size < SAMPLER_FIXED_BYTES || sampler.held < SAMPLER_FIXED_BYTES) {
        return "its WAV sampler chunk (\"smpl\") is cut short";
    }
    const std::uint32_t loops = little_endian(bytes, sampler.data_at + SAMPLER_LOOP_COUNT_AT, 4);
    if (SAMPLER_FIXED_BYTES + SAMPLER_LOOP_BYTES * loops > sampler.size) {
        return "its WAV sampler chunk (\"smpl\") claims " + std::to_string(loops) +
               " loops, more than its " + std::to_string(sampler.size) + " bytes hold";
    }
    return std::nullopt;
}

// A chunk's name as a report shows it: a damaged file's may hold any byte.
std::string quoted_id(const std::string& id) {
    static const char HEX[] = "0123456789abcdef";
    std::string shown = "\"";
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
            shown += c;
        } else {
            shown += std::string("\\x") + HEX[byte >> 4] + HEX[byte & 0xf];
        }
    }
    return shown + "\"";
}

std::string claims_more_than(const Chunk& chunk, std::uint64_t most, const std::string& what) {
    return "its WAV chunk " + quoted_id(chunk.id) + " claims " + std::to_string(chunk.size) +
           " bytes, more than " + std::to_string(most) + " " + what;
}

std::optional<std::string> music_chunk_fault(const std::string& bytes, Padding padding) {
    std::optional<std::string> fault;
    for_each_chunk(bytes, RIFF_HEADER_BYTES, padding, [&](const Chunk& chunk) {
        if (chunk.size == 0) {
            return false;  // where the music reader stops reading chunks
        }
        if (chunk.id != "data" && chunk.held < chunk.size) {
            // The samples are read as the track plays; every other chunk the
            // reader reads or skips whole.
            fault = claims_more_than(chunk, chunk.held, "the file holds after its header");
        } else if (chunk.id == "fmt ") {
            fault = format_fault(bytes, chunk);
        } else if (chunk.id == "smpl") {
            fault = smpl_fault(bytes, chunk);
        }
        return !fault;
    });
    return fault;
}

// SDL_mixer 2.6 steps over a chunk of odd size without its pad byte and 2.8
// with it, so before the samples such a chunk leaves one of them lost.
std::optional<std::string> odd_chunk_before_the_samples(const std::string& bytes) {
    std::optional<std::string> fault;
    for_each_chunk(bytes, RIFF_HEADER_BYTES, Padding::skipped, [&](const Chunk& chunk) {
        if (chunk.id == "data") {
            return false;
        }
        if (chunk.size % 2 == 1) {
            fault = "its WAV chunk " + quoted_id(chunk.id) +
                    " before the samples is of odd size (" + std::to_string(chunk.size) +
                    " bytes), which music readers step over in different ways";
        }
        return !fault;
    });
    return fault;
}

// How many whole sample frames the "data" chunk holds.
std::uint64_t sample_frames(const std::string& bytes, const Chunk& format, const Chunk& data) {
    const std::uint32_t tag = little_endian(bytes, format.data_at + FORMAT_TAG_AT, 2);
    const std::uint32_t channels = little_endian(bytes, format.data_at + FORMAT_CHANNELS_AT, 2);
    const std::uint32_t declared_bits = little_endian(bytes, format.data_at + FORMAT_BITS_AT, 2);
    const bool plain = std::find(std::begin(PLAIN_FORMAT_TAGS), std::end(PLAIN_FORMAT_TAGS), tag) !=
                       std::end(PLAIN_FORMAT_TAGS);
    const std::uint64_t bits = plain ? std::max(declared_bits, LEAST_PLAIN_BITS) : PACKED_BITS;
    return data.held * 8 / (bits * std::max<std::uint32_t>(channels, 1));
}

// An upper bound of the sound's size once converted into the mixer's format.
std::uint64_t decoded_bytes(const std::string& bytes, const Chunk& format, const Chunk& data,
                            const WavSoundLimits& limits) {
    const std::uint32_t rate = little_endian(bytes, format.data_at + FORMAT_RATE_AT, 4);
    const std::uint64_t mixer_frames =
        sample_frames(bytes, format, data) * limits.mixer_rate / std::max<std::uint32_t>(rate, 1) +
        1;
    return mixer_frames * limits.mixer_frame_bytes;
}

}  // namespace

std::optional<std::string> wav_form_fault(const std::string& bytes) {
    if (is_riff_wave(bytes) || has_at(bytes, 0, "WAVE")) {
        return std::nullopt;
    }
    return "not a WAV file";
}

std::optional<std::string> wav_music_fault(const std::string& bytes) {
    if (!is_riff_wave(bytes)) {
        return std::nullopt;
    }
    if (auto fault = odd_chunk_before_the_samples(bytes)) {
        return fault;
    }
    // Past a "data" chunk of odd size one music reader takes the pad byte
    // and another does not: whatever either finds there must be safe.
    for (const Padding padding : {Padding::not_skipped, Padding::skipped}) {
        if (auto fault = music_chunk_fault(bytes, padding)) {
            return fault;
        }
    }
    return std::nullopt;
}

std::optional<std::string> wav_sound_fault(const std::string& bytes, const WavSoundLimits& limits) {
    std::optional<std::string> fault;
    Chunk format{};
    Chunk data{};
    const std::size_t first = is_riff_wave(bytes) ? RIFF_HEADER_BYTES : WAVE_FORM_BYTES;
    for_each_chunk(bytes, first, Padding::skipped, [&](const Chunk& chunk) {
        if (chunk.size > limits.most_chunk_bytes) {
            fault = claims_more_than(chunk, limits.most_chunk_bytes,
                                     "that the game reads of a sound file");
        } else if (chunk.id == "fmt " && format.id.empty()) {
            format = chunk;
            fault = format_fault(bytes, chunk);
        } else if (chunk.id == "data" && data.id.empty()) {
            data = chunk;
        }
        return !fault;
    });
    if (fault || format.held < FORMAT_BITS_END || data.id.empty()) {
        return fault;  // where the format or the samples are missing, SDL refuses the file
    }
    if (sample_frames(bytes, format, data) == 0) {
        // Never audible, and the mixer of Debian 13 frees such a sound twice.
        return "its WAV data chunk holds no whole sample frame";
    }
    const std::uint64_t decoded = decoded_bytes(bytes, format, data, limits);
    if (decoded > limits.most_decoded_bytes) {
        return "the sound would take up to " + std::to_string(decoded) +
               " bytes in the mixer's format, more than the " +
               std::to_string(limits.most_decoded_bytes) + " the game allows a sound";
    }
    return std::nullopt;
}

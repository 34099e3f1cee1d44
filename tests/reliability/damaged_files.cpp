#include "damaged_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace {

// ---- byte helpers

void put_be32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

void put_le(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t get_be32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint32_t get_le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string random_bytes(std::mt19937& engine, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(engine));
    }
    return bytes;
}

std::string kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::png:
            return "PNG";
        case FileKind::wav:
            return "WAV";
        case FileKind::font:
            return "font";
    }
    return "?";
}

// ---- PNG: the IHDR chunk right after the 8-byte signature

constexpr std::size_t IHDR_LENGTH_AT = 8;
constexpr std::size_t IHDR_DATA_AT = 16;
constexpr std::size_t IHDR_CRC_AT = 29;

std::uint32_t crc32(const std::string& bytes, std::size_t from, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Rewrites the IHDR fields and its CRC, so the decoder believes them.
std::string with_header(std::string png, std::uint32_t width, std::uint32_t height, int depth = -1,
                        int colour = -1, int compression = -1, int interlace = -1) {
    if (png.size() < IHDR_CRC_AT + 4 || get_be32(png, IHDR_LENGTH_AT) != 13) {
        throw std::runtime_error("not a PNG that starts with its IHDR chunk");
    }
    put_be32(png, IHDR_DATA_AT, width);
    put_be32(png, IHDR_DATA_AT + 4, height);
    if (depth >= 0) png[IHDR_DATA_AT + 8] = static_cast<char>(depth);
    if (colour >= 0) png[IHDR_DATA_AT + 9] = static_cast<char>(colour);
    if (compression >= 0) png[IHDR_DATA_AT + 10] = static_cast<char>(compression);
    if (interlace >= 0) png[IHDR_DATA_AT + 12] = static_cast<char>(interlace);
    put_be32(png, IHDR_CRC_AT, crc32(png, IHDR_LENGTH_AT + 4, 4 + 13));
    return png;
}

void add_png_headers(const std::string& png, std::vector<DamagedFile>& out) {
    const std::uint32_t width = get_be32(png, IHDR_DATA_AT);
    const std::uint32_t height = get_be32(png, IHDR_DATA_AT + 4);
    struct Header {
        const char* name;
        std::uint32_t width, height;
        int depth, colour, compression, interlace;
    };
    // Sizes the decoder either refuses or cannot allocate on any machine
    // (4 TB for the largest one it accepts): never one it could fill in.
    const Header headers[] = {
        {"width 0", 0, height, -1, -1, -1, -1},
        {"height 0", width, 0, -1, -1, -1, -1},
        {"width 2^31", 0x80000000u, height, -1, -1, -1, -1},
        {"height 2^32-1", width, 0xFFFFFFFFu, -1, -1, -1, -1},
        {"width 2^31-1", 0x7FFFFFFFu, height, -1, -1, -1, -1},
        {"height 2^31-1", width, 0x7FFFFFFFu, -1, -1, -1, -1},
        {"1000001 by 1000001", 1000001, 1000001, -1, -1, -1, -1},
        {"1000000 by 1000000", 1000000, 1000000, -1, -1, -1, -1},
        {"1000000 by its height", 1000000, height, -1, -1, -1, -1},
        {"its width by 1000000", width, 1000000, -1, -1, -1, -1},
        {"twice its height", width, height * 2, -1, -1, -1, -1},
        {"bit depth 3", width, height, 3, -1, -1, -1},
        {"bit depth 16", width, height, 16, -1, -1, -1},
        {"colour type 7", width, height, -1, 7, -1, -1},
        {"palette colour type without a palette", width, height, 8, 3, -1, -1},
        {"compression method 1", width, height, -1, -1, 1, -1},
        {"interlace method 2", width, height, -1, -1, -1, 2},
        {"interlaced without being so", width, height, -1, -1, -1, 1},
    };
    for (const Header& h : headers) {
        out.push_back(
            {std::string("IHDR declaring ") + h.name,
             with_header(png, h.width, h.height, h.depth, h.colour, h.compression, h.interlace),
             true});
    }
}

// ---- WAV: a canonical RIFF header, "fmt " at 12 and "data" after it

struct WavLayout {
    std::size_t fmt_at = 0;   // start of the "fmt " chunk
    std::size_t data_at = 0;  // start of the "data" chunk
};

WavLayout wav_layout(const std::string& wav) {
    WavLayout layout;
    std::size_t at = 12;
    while (at + 8 <= wav.size() && (layout.fmt_at == 0 || layout.data_at == 0)) {
        const std::string id = wav.substr(at, 4);
        if (id == "fmt ") layout.fmt_at = at;
        if (id == "data") layout.data_at = at;
        const std::uint32_t size = get_le32(wav, at + 4);
        at += 8 + size + (size & 1);
    }
    if (wav.compare(0, 4, "RIFF") != 0 || layout.fmt_at == 0 || layout.data_at == 0) {
        throw std::runtime_error("not a WAV file with a fmt and a data chunk");
    }
    return layout;
}

void add_wav_headers(const std::string& wav, std::vector<DamagedFile>& out) {
    const WavLayout at = wav_layout(wav);
    const std::uint32_t data_size = get_le32(wav, at.data_at + 4);
    struct Field {
        const char* name;
        std::size_t offset;
        int size;
        std::uint32_t value;
        bool must_fail;
    };
    // Fields a decoder cannot work without must fail; sizes that run past the
    // end of the file may be clipped to what is there.
    const Field fields[] = {
        {"data size 2^32-1", at.data_at + 4, 4, 0xFFFFFFFFu, false},
        {"data size 2^31", at.data_at + 4, 4, 0x80000000u, false},
        {"data size 2^31-1", at.data_at + 4, 4, 0x7FFFFFFFu, false},
        {"data size one byte more", at.data_at + 4, 4, data_size + 1, false},
        {"data size doubled", at.data_at + 4, 4, data_size * 2, false},
        {"data size 1", at.data_at + 4, 4, 1, false},
        {"data size 0", at.data_at + 4, 4, 0, false},
        {"RIFF size 2^32-1", 4, 4, 0xFFFFFFFFu, false},
        {"RIFF size 0", 4, 4, 0, false},
        {"RIFF size 4", 4, 4, 4, false},
        {"fmt size 2^32-1", at.fmt_at + 4, 4, 0xFFFFFFFFu, true},
        {"fmt size 2^31", at.fmt_at + 4, 4, 0x80000000u, true},
        {"fmt size 0", at.fmt_at + 4, 4, 0, true},
        {"fmt size 2", at.fmt_at + 4, 4, 2, true},
        {"format tag 0", at.fmt_at + 8, 2, 0, true},
        {"format tag 0xFFFF", at.fmt_at + 8, 2, 0xFFFF, true},
        {"extensible format without its extension", at.fmt_at + 8, 2, 0xFFFE, true},
        {"ADPCM format over PCM data", at.fmt_at + 8, 2, 2, false},
        {"IMA ADPCM format over PCM data", at.fmt_at + 8, 2, 0x11, false},
        {"float format over 16-bit data", at.fmt_at + 8, 2, 3, false},
        {"A-law format over 16-bit data", at.fmt_at + 8, 2, 6, false},
        {"MPEG layer 3 format over PCM data", at.fmt_at + 8, 2, 0x55, false},
        // SDL mixes at most 8 channels.
        {"0 channels", at.fmt_at + 10, 2, 0, true},
        {"65535 channels", at.fmt_at + 10, 2, 0xFFFF, true},
        {"255 channels", at.fmt_at + 10, 2, 255, true},
        {"256 channels", at.fmt_at + 10, 2, 256, true},
        {"512 channels", at.fmt_at + 10, 2, 512, true},
        {"sample rate 0", at.fmt_at + 12, 4, 0, true},
        {"sample rate 2^32-1", at.fmt_at + 12, 4, 0xFFFFFFFFu, false},
        {"sample rate 1", at.fmt_at + 12, 4, 1, false},
        {"byte rate 0", at.fmt_at + 16, 4, 0, false},
        {"block align 0", at.fmt_at + 20, 2, 0, false},
        {"block align 65535", at.fmt_at + 20, 2, 0xFFFF, false},
        {"0 bits per sample", at.fmt_at + 22, 2, 0, true},
        {"7 bits per sample", at.fmt_at + 22, 2, 7, false},
        {"65535 bits per sample", at.fmt_at + 22, 2, 0xFFFF, false},
    };
    for (const Field& f : fields) {
        std::string bytes = wav;
        put_le(bytes, f.offset, f.value, f.size);
        out.push_back({"header with " + std::string(f.name), bytes, f.must_fail});
    }
    std::string no_fmt = wav;
    no_fmt.replace(at.fmt_at, 4, "fmX ");
    out.push_back({"header without its fmt chunk", no_fmt, true});
    std::string no_data = wav;
    no_data.replace(at.data_at, 4, "dat ");
    out.push_back({"header without its data chunk", no_data, true});
}

// ---- TrueType: the offset table, then 16-byte table records

constexpr std::size_t FONT_TABLE_COUNT_AT = 4;
constexpr std::size_t FONT_RECORDS_AT = 12;

void add_font_headers(const std::string& font, std::vector<DamagedFile>& out) {
    const std::size_t tables = (static_cast<unsigned char>(font[FONT_TABLE_COUNT_AT]) << 8) |
                               static_cast<unsigned char>(font[FONT_TABLE_COUNT_AT + 1]);
    auto with_count = [&](std::uint32_t count) {
        std::string bytes = font;
        bytes[FONT_TABLE_COUNT_AT] = static_cast<char>(count >> 8);
        bytes[FONT_TABLE_COUNT_AT + 1] = static_cast<char>(count & 0xFF);
        return bytes;
    };
    out.push_back({"table directory of 0 tables", with_count(0), true});
    out.push_back({"table directory of 65535 tables", with_count(0xFFFF), false});
    out.push_back({"table directory one table short", with_count(tables - 1), false});
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = FONT_RECORDS_AT + 16 * i;
        const std::string tag = font.substr(record, 4);
        std::string past_end = font;
        put_be32(past_end, record + 8, 0xFFFFFFF0u);
        out.push_back({"table '" + tag + "' placed past the end", past_end, false});
        std::string huge = font;
        put_be32(huge, record + 12, 0xFFFFFFFFu);
        out.push_back({"table '" + tag + "' 4 GB long", huge, false});
    }
}

// ---- the kinds of damage every file gets

void add_truncations(const std::string& original, std::mt19937& engine,
                     std::vector<DamagedFile>& out, std::size_t must_fail_below,
                     bool truncation_always_fails) {
    std::vector<std::size_t> points = {1, 2, 4, 7, 8, 12, 16, 20, 24, 32, 33, 40, 44, 64, 100};
    for (int sixteenth = 1; sixteenth < 16; ++sixteenth) {
        points.push_back(original.size() * sixteenth / 16);
    }
    points.push_back(original.size() - 12);
    points.push_back(original.size() - 4);
    points.push_back(original.size() - 1);
    std::uniform_int_distribution<std::size_t> anywhere(1, original.size() - 1);
    for (int i = 0; i < 8; ++i) {
        points.push_back(anywhere(engine));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (std::size_t size : points) {
        if (size == 0 || size >= original.size()) continue;
        out.push_back({"truncated to " + std::to_string(size) + " of " +
                           std::to_string(original.size()) + " bytes",
                       original.substr(0, size),
                       truncation_always_fails || size < must_fail_below});
    }
}

void add_random(const std::string& original, std::mt19937& engine, std::vector<DamagedFile>& out,
                std::size_t header_size, bool random_body_fails) {
    for (std::size_t size : {std::size_t{4}, std::size_t{16}, std::size_t{64}, std::size_t{1000},
                             original.size() / 2, original.size()}) {
        out.push_back({std::to_string(size) + " random bytes", random_bytes(engine, size), true});
    }
    for (int i = 0; i < 6; ++i) {
        const std::size_t kept = header_size << (i % 3);
        if (kept >= original.size()) continue;
        out.push_back({"its first " + std::to_string(kept) + " bytes, then random ones (" +
                           std::to_string(i) + ")",
                       original.substr(0, kept) + random_bytes(engine, original.size() - kept),
                       random_body_fails});
    }
}

void add_overwrites(const std::string& original, std::mt19937& engine,
                    std::vector<DamagedFile>& out) {
    std::uniform_int_distribution<std::size_t> anywhere(0, original.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t count : {1, 1, 1, 4, 4, 16, 16, 256, 256, 4096}) {
        std::string bytes = original;
        for (std::size_t i = 0; i < count; ++i) {
            bytes[anywhere(engine)] = static_cast<char>(byte(engine));
        }
        out.push_back({std::to_string(count) + " bytes overwritten at random (" +
                           std::to_string(out.size()) + ")",
                       bytes, false});
    }
    std::string zeroed = original;
    std::fill(zeroed.begin() + zeroed.size() / 2, zeroed.end(), '\0');
    out.push_back({"second half zeroed", zeroed, false});
}

void add_wrong_kinds(FileKind kind, const Donors& donors, std::vector<DamagedFile>& out) {
    const std::string own = kind_name(kind);
    if (kind != FileKind::png)
        out.push_back({"a PNG picture instead of a " + own, donors.png, true});
    if (kind != FileKind::wav) out.push_back({"a WAV sound instead of a " + own, donors.wav, true});
    if (kind != FileKind::font) out.push_back({"a font instead of a " + own, donors.font, true});
    out.push_back({"a text file instead of a " + own, "This is not a " + own + " file.\n", true});
    out.push_back({"a directory listing instead of a " + own,
                   std::string("total 8\ndrwxr-xr-x 2 a a 4096 car\n") + std::string(2000, ' '),
                   true});
}

}  // namespace

std::vector<DamagedFile> damaged_variants(const std::string& original, FileKind kind,
                                          const Donors& donors, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::vector<DamagedFile> out;
    out.push_back({"empty", "", true});
    switch (kind) {
        case FileKind::png:
            // libpng stops at the first missing byte, through the final IEND
            // chunk; a damaged chunk fails its CRC.
            add_truncations(original, engine, out, original.size(), true);
            add_random(original, engine, out, 8, true);
            add_png_headers(original, out);
            break;
        case FileKind::wav: {
            // A WAV cut inside its sample data still holds a shorter sound.
            const std::size_t samples_at = wav_layout(original).data_at + 8;
            add_truncations(original, engine, out, samples_at, false);
            add_random(original, engine, out, samples_at, false);
            add_wav_headers(original, out);
            break;
        }
        case FileKind::font:
            // The tables the font needs lie at its end; a font cut before
            // them is no font.
            add_truncations(original, engine, out, original.size() / 2, false);
            add_random(original, engine, out, FONT_RECORDS_AT, true);
            add_font_headers(original, out);
            break;
    }
    add_overwrites(original, engine, out);
    add_wrong_kinds(kind, donors, out);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

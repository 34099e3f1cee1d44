#include "damaged_files.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> entries(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + count; ++i) {
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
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

// ---- PNG files of zeros, compressed as deflate's fixed codes do it: the
// first zero as a literal, then copies of 258 bytes from one byte back.

namespace {

class BitWriter {
public:
    // Deflate's Huffman codes go most significant bit first.
    void code(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            bit((value >> i) & 1u);
        }
    }
    // Its header fields go least significant bit first.
    void field(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            bit((value >> i) & 1u);
        }
    }
    std::string finish() {
        if (used_ > 0) {
            out_.push_back(static_cast<char>(current_));
        }
        return out_;
    }

private:
    void bit(std::uint32_t value) {
        current_ |= value << used_;
        if (++used_ == 8) {
            out_.push_back(static_cast<char>(current_));
            current_ = 0;
            used_ = 0;
        }
    }

    std::string out_;
    std::uint32_t current_ = 0;
    int used_ = 0;
};

constexpr std::uint32_t FIXED_LITERAL_ZERO = 0x30;  // 8 bits
constexpr std::uint32_t FIXED_LENGTH_258 = 0xC5;    // symbol 285, 8 bits
constexpr std::uint32_t FIXED_END_OF_BLOCK = 0;     // symbol 256, 7 bits
constexpr std::uint32_t ADLER_MODULUS = 65521;

std::string zlib_of_zeros(std::uint64_t count) {
    BitWriter bits;
    bits.field(1, 1);  // the final block
    bits.field(1, 2);  // fixed Huffman codes
    bits.code(FIXED_LITERAL_ZERO, 8);
    const std::uint64_t copies = (count - 1) / 258;
    for (std::uint64_t i = 0; i < copies; ++i) {
        bits.code(FIXED_LENGTH_258, 8);
        bits.code(0, 5);  // distance 1
    }
    for (std::uint64_t i = 0; i < (count - 1) % 258; ++i) {
        bits.code(FIXED_LITERAL_ZERO, 8);
    }
    bits.code(FIXED_END_OF_BLOCK, 7);
    std::string stream = std::string("\x78\x01", 2) + bits.finish();
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    const auto second = static_cast<std::uint32_t>(count % ADLER_MODULUS);
    std::string adler(4, '\0');
    put_be32(adler, 0, second << 16 | 1u);
    return stream + adler;
}

std::string png_chunk(const std::string& type, const std::string& data) {
    std::string chunk(4, '\0');
    put_be32(chunk, 0, static_cast<std::uint32_t>(data.size()));
    chunk += type + data;
    std::string crc(4, '\0');
    put_be32(crc, 0, crc32(chunk, 4, chunk.size() - 4));
    return chunk + crc;
}

int png_channels(int colour_type) {
    switch (colour_type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

}  // namespace

std::string png_of_zeros(std::uint32_t width, std::uint32_t height, int bit_depth,
                         int colour_type) {
    std::string header(13, '\0');
    put_be32(header, 0, width);
    put_be32(header, 4, height);
    header[8] = static_cast<char>(bit_depth);
    header[9] = static_cast<char>(colour_type);
    const std::uint64_t row_bytes =
        (std::uint64_t{width} * png_channels(colour_type) * bit_depth + 7) / 8;
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header);
    if (colour_type == 3) {
        png += png_chunk("PLTE", std::string("\x20\x40\x80", 3));
    }
    return png + png_chunk("IDAT", zlib_of_zeros((row_bytes + 1) * height)) +
           png_chunk("IEND", "");
}

// ---- the hostile files

namespace {

std::string with_random_tail(std::string head, std::mt19937& engine, std::size_t count) {
    return head + random_bytes(engine, count);
}

void add_picture_bombs(std::vector<HostileFile>& out) {
    const std::string too_big = "pixels, more than the game takes";
    struct Bomb {
        const char* name;
        std::uint32_t width, height;
        int depth, colour;
    };
    const Bomb bombs[] = {
        {"a valid PNG of 12000 by 12000 pixels (a decompression bomb)", 12000, 12000, 8, 6},
        {"a valid PNG of 20000 by 20000 pixels", 20000, 20000, 8, 3},
        {"a valid PNG one pixel wider than 16384", 16385, 1, 8, 6},
        {"a valid PNG one pixel taller than 16384", 1, 16385, 8, 0},
        {"a valid PNG of 8193 by 8192 pixels (past 64 megapixels)", 8193, 8192, 1, 0},
        {"a valid 1-bit PNG of 65536 by 40000 pixels (2.4 GiB decoded)", 65536, 40000, 1, 0},
        {"a valid 16-bit PNG of 16384 by 16384 pixels (2 GiB decoded)", 16384, 16384, 16, 6},
    };
    for (const Bomb& b : bombs) {
        out.push_back({b.name, Shape::bytes, png_of_zeros(b.width, b.height, b.depth, b.colour), 0,
                       too_big});
    }
    // At the limit on a side, and small (and narrow enough for a traffic car):
    // the limit is not off by one.
    out.push_back({"a valid PNG of 1 by 16384 pixels", Shape::bytes,
                   png_of_zeros(1, 16384, 8, 6), 0, ""});
}

void add_other_pictures(std::vector<HostileFile>& out, std::mt19937& engine) {
    const std::string not_png = "not a PNG file";
    auto svg = [](int side) {
        const std::string s = std::to_string(side);
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s +
               "\"><rect width=\"" + s + "\" height=\"" + s + "\" fill=\"red\"/></svg>\n";
    };
    std::string bmp("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
    bmp += std::string("\x30\x75\0\0\x30\x75\0\0\x01\0\x18\0", 12);  // 30000 by 30000, 24 bits
    const std::pair<const char*, std::string> others[] = {
        {"an SVG of 25000 by 25000 pixels", svg(25000)},
        {"an SVG of 8000 by 8000 pixels", svg(8000)},
        {"a JPEG", with_random_tail(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01", 13),
                                    engine, 600)},
        {"a BMP of 30000 by 30000 pixels", with_random_tail(bmp, engine, 400)},
        {"a GIF of 65535 by 65535 pixels",
         with_random_tail(std::string("GIF89a\xFF\xFF\xFF\xFF\xF7\x00\x00", 13), engine, 400)},
        {"a TIFF", with_random_tail(std::string("II*\0\x08\0\0\0", 8), engine, 400)},
        {"a WebP", with_random_tail(std::string("RIFF\x40\0\0\0WEBPVP8 ", 16), engine, 64)},
        {"a QOI of 30000 by 30000 pixels",
         with_random_tail(std::string("qoif\0\0\x75\x30\0\0\x75\x30\x04\x00", 14), engine, 400)},
        {"a PPM of 30000 by 30000 pixels",
         with_random_tail("P6\n30000 30000\n255\n", engine, 400)},
        {"an XPM of 30000 by 30000 pixels",
         "/* XPM */\nstatic char *x[] = {\n\"30000 30000 1 1\",\n\". c #FF0000\",\n"},
        {"an ICO", with_random_tail(std::string("\0\0\1\0\1\0\0\0", 8), engine, 400)},
        {"a PCX", with_random_tail(std::string("\x0A\x05\x01\x08", 4), engine, 400)},
        {"an ILBM", with_random_tail(std::string("FORM\0\0\x01\0ILBMBMHD", 16), engine, 400)},
        {"a GIMP XCF", with_random_tail("gimp xcf v011", engine, 400)},
        {"a TGA (a format without a signature)",
         with_random_tail(std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x30\x75\x30\x75\x20\x08", 18),
                          engine, 400)},
        {"the first four bytes of the PNG signature, then an SVG",
         std::string("\x89PNG", 4) + svg(25000)},
    };
    for (const auto& [name, bytes] : others) {
        out.push_back({std::string(name) + " named as a PNG", Shape::bytes, bytes, 0, not_png});
    }
}

std::string riff(const std::string& form, const std::string& chunks) {
    std::string head = "RIFF    " + form;
    put_le(head, 4, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    return head + chunks;
}

std::string wav_chunk(const std::string& type, const std::string& data) {
    std::string chunk = type + "    ";
    put_le(chunk, 4, static_cast<std::uint32_t>(data.size()), 4);
    return chunk + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

std::string pcm_format() {
    std::string fmt(16, '\0');
    put_le(fmt, 0, 1, 2);          // PCM
    put_le(fmt, 2, 1, 2);          // mono
    put_le(fmt, 4, 22050, 4);      // sample rate
    put_le(fmt, 8, 22050 * 2, 4);  // byte rate
    put_le(fmt, 12, 2, 2);         // block align
    put_le(fmt, 14, 16, 2);        // bits per sample
    return fmt;
}

// A sampler chunk claiming `loops` loops, holding `held` of them.
std::string sampler(std::uint32_t loops, std::uint32_t held) {
    std::string smpl(36 + 24 * held, '\0');
    put_le(smpl, 28, loops, 4);
    for (std::uint32_t i = 0; i < held; ++i) {
        put_le(smpl, 36 + 24 * i + 12, 0, 4);    // loop start
        put_le(smpl, 36 + 24 * i + 16, 100, 4);  // loop end
    }
    return smpl;
}

void add_sampler_chunks(Reader reader, std::vector<HostileFile>& out, std::mt19937& engine) {
    const std::string data = wav_chunk("data", random_bytes(engine, 2000));
    // The sound effects' reader skips the chunk: harmless there.
    const bool music = reader == Reader::music;
    out.push_back({"a 92-byte WAV whose smpl chunk claims 0xFFFFFFFF loops", Shape::bytes,
                   riff("WAVE", wav_chunk("fmt ", pcm_format()) +
                                    wav_chunk("smpl", sampler(0xFFFFFFFFu, 0)) +
                                    wav_chunk("data", std::string(4, '\0'))),
                   0, music ? "smpl" : ""});
    out.push_back({"a WAV whose smpl chunk claims 1000 loops and holds 2", Shape::bytes,
                   riff("WAVE", wav_chunk("fmt ", pcm_format()) +
                                    wav_chunk("smpl", sampler(1000, 2)) + data),
                   0, music ? "smpl" : ""});
    out.push_back({"a WAV whose smpl chunk is 20 bytes", Shape::bytes,
                   riff("WAVE", wav_chunk("fmt ", pcm_format()) +
                                    wav_chunk("smpl", std::string(20, '\0')) + data),
                   0, music ? "smpl" : ""});
    out.push_back({"a WAV with a sound smpl chunk of one loop", Shape::bytes,
                   riff("WAVE", wav_chunk("fmt ", pcm_format()) + wav_chunk("smpl", sampler(1, 1)) +
                                    data),
                   0, ""});
}

void add_other_sounds(std::vector<HostileFile>& out, std::mt19937& engine) {
    const std::string not_wav = "not a WAV file";
    std::string voc("Creative Voice File\x1A\x1A\x00\x0A\x01\x29\x11", 26);
    voc += std::string("\x01\x10\x00\x00\xA6\x00", 6);  // a sound block, 8-bit, 11 kHz
    std::string mod = random_bytes(engine, 1080) + "M.K." + random_bytes(engine, 1024);
    const std::pair<const char*, std::string> others[] = {
        {"a VOC file", voc + random_bytes(engine, 14)},
        {"a VOC file cut after its header", voc.substr(0, 26)},
        {"an AIFF file",
         with_random_tail(std::string("FORM\0\0\x04\0AIFFCOMM\0\0\0\x12", 20), engine, 800)},
        {"an Ogg file", with_random_tail("OggS", engine, 800)},
        {"a FLAC file", with_random_tail("fLaC", engine, 800)},
        {"a MIDI file",
         std::string("MThd\0\0\0\x06\0\x01\0\x01\0\x60MTrk\xFF\xFF\xFF\xFF", 22) +
             random_bytes(engine, 200)},
        {"an MP3 file with an ID3 tag", with_random_tail(std::string("ID3\x03\0\0\0\0\0\x10", 10),
                                                         engine, 800)},
        {"an MPEG audio frame", with_random_tail(std::string("\xFF\xFB\x90\x64", 4), engine, 800)},
        {"a MOD file", mod},
        {"a RIFF file of another form (AVI)", riff("AVI ", wav_chunk("LIST", "hdrl"))},
    };
    for (const auto& [name, bytes] : others) {
        out.push_back({std::string(name) + " named as a WAV", Shape::bytes, bytes, 0, not_wav});
    }
}

// What the loader of `reader` says of a regular file that holds no file of its kind.
std::string not_its_kind(Reader reader) {
    switch (reader) {
        case Reader::picture: return "not a PNG file";
        case Reader::sound:
        case Reader::music: return "not a WAV file";
        case Reader::font: return "cannot open the font";
    }
    return "?";
}

void add_file_system_objects(Reader reader, const std::string& original,
                             std::vector<HostileFile>& out) {
    const std::string start = original.substr(0, 4096);
    out.push_back({"a directory", Shape::directory, "", 0, "is a directory"});
    out.push_back({"a FIFO nobody writes to", Shape::fifo, "", 0, "FIFO"});
    out.push_back({"a socket", Shape::socket, "", 0, "socket"});
    out.push_back({"a link to /dev/zero (a file that never ends)", Shape::symlink, "/dev/zero", 0,
                   "character device"});
    out.push_back({"a link to /dev/urandom", Shape::symlink, "/dev/urandom", 0,
                   "character device"});
    out.push_back({"a sparse file of 8 GiB", Shape::sparse, "", 8ull << 30, "more than the"});
    out.push_back({"its own start, then holes to 8 GiB", Shape::sparse, start, 8ull << 30,
                   "more than the"});
    out.push_back({"its own start, then holes to 300 MB", Shape::sparse, start, 300ull << 20,
                   "more than the"});
    out.push_back({"a file its reader may not read", Shape::unreadable, original, 0,
                   "permission denied"});
    out.push_back({"a link to a missing file", Shape::symlink, "no-such-file", 0,
                   "no such file or directory"});
    out.push_back({"a link to itself", Shape::symlink, "", 0, "too many levels of symbolic links"});
    // A regular file whose size says 0 while it holds text: read to its end all the same.
    out.push_back({"a link to /proc/self/status (its size says 0)", Shape::symlink,
                   "/proc/self/status", 0, not_its_kind(reader)});
}

}  // namespace

std::vector<HostileFile> hostile_variants(Reader reader, const std::string& original,
                                          std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::vector<HostileFile> out;
    add_file_system_objects(reader, original, out);
    switch (reader) {
        case Reader::picture:
            add_picture_bombs(out);
            add_other_pictures(out, engine);
            break;
        case Reader::sound:
        case Reader::music:
            add_sampler_chunks(reader, out, engine);
            add_other_sounds(out, engine);
            break;
        case Reader::font:
            break;
    }
    return out;
}

void lay_down(const HostileFile& file, const std::string& path) {
    namespace fs = std::filesystem;
    fs::remove_all(path);
    fs::create_directories(fs::path(path).parent_path());
    auto write = [&](const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + path);
    };
    switch (file.shape) {
        case Shape::bytes:
            write(file.bytes);
            return;
        case Shape::directory:
            fs::create_directory(path);
            return;
        case Shape::fifo:
            if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
            return;
        case Shape::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // A socket's path has room for about a hundred bytes: under a long
            // temporary directory, bind the path as seen from the working one.
            std::string where = path;
            if (where.size() >= sizeof address.sun_path) {
                where = fs::path(path).lexically_relative(fs::current_path()).string();
            }
            if (where.empty() || where.size() >= sizeof address.sun_path) {
                throw std::runtime_error("too long for a socket: " + path);
            }
            where.copy(address.sun_path, where.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0) ::close(fd);
            if (!bound) throw std::runtime_error("cannot bind a socket at " + path);
            return;
        }
        case Shape::symlink:
            fs::create_symlink(file.bytes.empty() ? path : file.bytes, path);
            return;
        case Shape::sparse:
            write(file.bytes);
            fs::resize_file(path, file.size);
            return;
        case Shape::unreadable:
            write(file.bytes);
            fs::permissions(path, fs::perms::none);
            return;
    }
}

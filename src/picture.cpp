#include "picture.hpp"

#include "asset_kind.hpp"
#include "display.hpp"
#include "fatal_error.hpp"
#include "sdl_deleter.hpp"

#include <SDL_image.h>
#include <SDL_rwops.h>

#include <cstdint>
#include <optional>

namespace {

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// No picture file the game reads comes near this.
constexpr std::uint64_t PICTURE_FILE_MOST_BYTES = 64ull << 20;
// Far more than the game can ever show (its screen is 480 by 800), and small
// enough that decoding one, and its copy in the screen's format, stays within
// 200 MB: 8 megapixels are 32 MB in each. A small PNG can declare any size up
// to 2^31 - 1 on a side, and decoding it fills in every pixel.
constexpr std::uint32_t PICTURE_MOST_SIDE = 16384;
constexpr std::uint64_t PICTURE_MOST_PIXELS = 8ull << 20;

constexpr std::size_t IHDR_TYPE_AT = 12;
constexpr std::size_t IHDR_WIDTH_AT = 16;
constexpr std::size_t IHDR_HEIGHT_AT = 20;

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// SDL_image's reader ignores a short read, so past the last byte of a cut
// file libpng reads stale bytes, and in a chunk it only warns about it does so
// for ever. A PNG goes to the decoder only when all its chunks, through IEND,
// lie inside the file. Nothing when they do; otherwise what is wrong.
std::optional<std::string> png_framing_fault(const std::string& bytes) {
    std::uint64_t at = png_signature.size();
    while (true) {
        if (at + 12 > bytes.size()) {
            return "the file ends before the PNG's final IEND chunk";
        }
        const std::uint64_t length = big_endian(bytes, static_cast<std::size_t>(at));
        const std::string type = bytes.substr(at + 4, 4);
        at += 12 + length;
        if (at > bytes.size()) {
            return "the PNG chunk \"" + type + "\" runs past the end of the file";
        }
        if (type == "IEND") {
            return std::nullopt;
        }
    }
}

// The size the header declares, refused before any pixel is decoded when it
// is more than the game can ever show. Nothing when the size is acceptable.
std::optional<std::string> png_size_fault(const std::string& bytes) {
    if (bytes.compare(IHDR_TYPE_AT, 4, "IHDR") != 0) {
        return "the PNG does not start with its header chunk (IHDR)";
    }
    const std::uint32_t width = big_endian(bytes, IHDR_WIDTH_AT);
    const std::uint32_t height = big_endian(bytes, IHDR_HEIGHT_AT);
    if (width > PICTURE_MOST_SIDE || height > PICTURE_MOST_SIDE ||
        std::uint64_t{width} * height > PICTURE_MOST_PIXELS) {
        return "the picture is " + std::to_string(width) + " by " + std::to_string(height) +
               " pixels, more than the game takes (at most " + std::to_string(PICTURE_MOST_SIDE) +
               " on a side and " + std::to_string(PICTURE_MOST_PIXELS) + " pixels in all)";
    }
    return std::nullopt;
}

// Only PNG content is decoded: SDL_image picks its decoder by the content,
// not by the name, and its other decoders (SVG among them) accept sizes no
// header check here would see.
std::optional<std::string> png_fault(const std::string& bytes) {
    if (bytes.compare(0, png_signature.size(), png_signature) != 0) {
        return "not a PNG file (it does not start with the PNG signature)";
    }
    if (auto fault = png_framing_fault(bytes)) {
        return fault;
    }
    return png_size_fault(bytes);
}

}  // namespace

Picture Picture::load(const std::string& path) {
    const AssetKind picture{"cannot load the picture", PICTURE_FILE_MOST_BYTES, png_fault};
    const std::string bytes = read_checked_asset(path, picture);
    Picture decoded{decode_asset(bytes, picture, path, [](SDL_RWops* memory) {
        const SdlPtr<SDL_RWops, SDL_RWclose> taken_over(memory);
        return IMG_LoadPNG_RW(memory);
    })};
    Picture converted{SDL_ConvertSurfaceFormat(decoded.surface(), picture_pixel_format(), 0)};
    if (converted.empty()) {
        fail_file("cannot convert the picture", path);
    }
    SDL_SetSurfaceBlendMode(converted.surface(), SDL_BLENDMODE_BLEND);
    return converted;
}

Picture Picture::adopt(SDL_Surface* surface) {
    return Picture{surface};
}

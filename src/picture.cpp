#include "picture.hpp"

#include "fatal_error.hpp"

#include <SDL_image.h>
#include <SDL_rwops.h>

#include <climits>
#include <cstdint>

namespace {

// Matches the channel order of the usual window surfaces (XRGB8888), so
// blending needs no per-pixel conversion.
constexpr Uint32 fast_blit_format = SDL_PIXELFORMAT_ARGB8888;

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

std::string read_whole_file(const std::string& path) {
    SdlPtr<SDL_RWops, SDL_RWclose> file(SDL_RWFromFile(path.c_str(), "rb"));
    if (!file) {
        fail_file("cannot load the picture", path);
    }
    std::string bytes;
    char buffer[8192];
    std::size_t count = 0;
    while ((count = SDL_RWread(file.get(), buffer, 1, sizeof buffer)) > 0) {
        bytes.append(buffer, count);
    }
    return bytes;
}

// SDL_image's reader ignores a short read, so past the last byte of a cut
// file libpng reads stale bytes, and in a chunk it only warns about it does so
// for ever. A PNG goes to the decoder only when all its chunks, through IEND,
// lie inside the file. Empty when they do; otherwise what is wrong.
std::string png_framing_fault(const std::string& bytes) {
    if (bytes.compare(0, png_signature.size(), png_signature) != 0) {
        return "the PNG signature is cut short or damaged";
    }
    std::uint64_t at = png_signature.size();
    while (true) {
        if (at + 12 > bytes.size()) {
            return "the file ends before the PNG's final IEND chunk";
        }
        std::uint64_t length = 0;
        for (int i = 0; i < 4; ++i) {
            length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        const std::string type = bytes.substr(at + 4, 4);
        at += 12 + length;
        if (at > bytes.size()) {
            return "the PNG chunk \"" + type + "\" runs past the end of the file";
        }
        if (type == "IEND") {
            return "";
        }
    }
}

}  // namespace

Picture Picture::load(const std::string& path) {
    const std::string bytes = read_whole_file(path);
    if (bytes.compare(0, 4, png_signature, 0, 4) == 0) {  // what SDL_image takes for a PNG
        const std::string fault = png_framing_fault(bytes);
        if (!fault.empty()) {
            throw FatalError("cannot load the picture \"" + path + "\": " + fault);
        }
    }
    if (bytes.empty() || bytes.size() > INT_MAX) {
        throw FatalError("cannot load the picture \"" + path + "\": the file is " +
                         (bytes.empty() ? "empty" : "too large"));
    }
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Picture decoded{IMG_LoadTyped_RW(memory, 1, "PNG")};
    if (decoded.empty()) {
        fail_file("cannot load the picture", path);
    }
    Picture converted{SDL_ConvertSurfaceFormat(decoded.surface(), fast_blit_format, 0)};
    if (converted.empty()) {
        fail_file("cannot convert the picture", path);
    }
    SDL_SetSurfaceBlendMode(converted.surface(), SDL_BLENDMODE_BLEND);
    return converted;
}

Picture Picture::adopt(SDL_Surface* surface) { return Picture{surface}; }

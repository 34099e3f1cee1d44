/*
 * Builds a throwaway directory of game assets and makes it the working directory until the
 * AssetRoot is destroyed. The constructor either copies the real assets or generates small
 * pictures and sounds, taking only the font from the real ones. The write and remove helpers then
 * let a test alter that tree. The working directory belongs to the whole process, so nested roots
 * must be destroyed in reverse order.
 */
#include "asset_root.hpp"

#include "sdl_deleter.hpp"
#include "startup_assets.hpp"

#include <SDL_image.h>
#include <SDL_surface.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double pi = 3.14159265358979323846;

// A directory of its own under the system's temporary directory: a random name
// that no other test (or earlier run) has taken.
fs::path make_temp_dir() {
    std::random_device entropy;
    std::mt19937_64 names(static_cast<std::uint64_t>(entropy()) << 32 | entropy());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "rcg-test-" << std::hex << names();
        const fs::path dir = fs::temp_directory_path() / name.str();
        // create_directory returns false for a directory that already exists, which leads to
        // another name; other failures throw.
        if (fs::create_directory(dir)) {
            return dir;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

// Lowest byte first, whatever the machine's own order: 22050 (0x5622) in 4 bytes gives 22 56 00
// 00.
void put_le(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string small_wav() {
    const std::uint32_t rate = 22050;
    // A twentieth of a second: 22050 / 20 truncates to 1102 samples, so 2204 bytes of data.
    const std::uint32_t samples = rate / 20;
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double s = 1000.0 * std::sin(2.0 * pi * 440.0 * i / rate);
        // Going through int16_t first matters: converting a negative double straight to an
        // unsigned type is undefined.
        put_le(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)), 2);
    }
    std::string wav = "RIFF";
    // Counts what follows this field: 36 bytes of headers plus the data, here 2240.
    put_le(wav, 36 + static_cast<std::uint32_t>(data.size()), 4);
    wav += "WAVEfmt ";
    put_le(wav, 16, 4);
    put_le(wav, 1, 2);  // PCM
    put_le(wav, 1, 2);  // mono
    put_le(wav, rate, 4);
    put_le(wav, rate * 2, 4);
    put_le(wav, 2, 2);
    put_le(wav, 16, 2);
    wav += "data";
    put_le(wav, static_cast<std::uint32_t>(data.size()), 4);
    return wav + data;
}

}  // namespace

fs::path real_assets_dir() { return fs::path(RCG_SOURCE_DIR) / "assets"; }

AssetRoot::AssetRoot(Contents contents) : dir_(make_temp_dir()), previous_dir_(fs::current_path()) {
    if (contents == Contents::real) {
        fs::copy(real_assets_dir(), dir_ / "assets", fs::copy_options::recursive);
    } else {
        fill_small();
    }
    // Done last, so a throw while filling leaves the working directory as it was.
    fs::current_path(dir_);
}

AssetRoot::~AssetRoot() {
    std::error_code ignored;
    // Leaves the directory before deleting it, since Windows refuses to remove the current one.
    // The error_code overloads keep the destructor from throwing.
    fs::current_path(previous_dir_, ignored);
    fs::remove_all(dir_, ignored);
}

std::string AssetRoot::path(const std::string& relative) const {
    return (dir_ / relative).generic_u8string();
}

void AssetRoot::fill_small() const {
    // Needed before the car picture is written, because write_png makes no directories.
    make_directory(startup_assets::car_directory);
    write_png(startup_assets::title_picture, 400, 270, {20, 60, 200, 255});
    write_png(startup_assets::crash_picture, 60, 61, {250, 200, 0, 255});
    write_wav(startup_assets::race_music);
    write_wav(startup_assets::crash_sound);
    write_wav(startup_assets::collision_sound);
    write_wav(startup_assets::engine_sound);
    fs::copy_file(real_assets_dir().parent_path() / startup_assets::font, dir_ / startup_assets::font);
    write_png(std::string(startup_assets::car_directory) + "/car_01.png", 50, 100);
}

void AssetRoot::write_png(const std::string& relative, int width, int height,
                          SDL_Color color) const {
    SdlPtr<SDL_Surface, SDL_FreeSurface> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        throw std::runtime_error(SDL_GetError());
    }
    SDL_FillRect(surface.get(), nullptr,
                 SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    if (IMG_SavePNG(surface.get(), path(relative).c_str()) != 0) {
        throw std::runtime_error(SDL_GetError());
    }
}

void AssetRoot::write_wav(const std::string& relative) const { write_file(relative, small_wav()); }

void AssetRoot::write_file(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((dir_ / relative).parent_path());
    // Binary mode keeps Windows from expanding newline bytes, which would corrupt a WAV.
    std::ofstream out(dir_ / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void AssetRoot::make_directory(const std::string& relative) const {
    fs::create_directories(dir_ / relative);
}

// Takes a file or a whole tree; a missing path is no error.
void AssetRoot::remove(const std::string& relative) const { fs::remove_all(dir_ / relative); }

void AssetRoot::only_car(int width, int height, SDL_Color color) const {
    remove("assets/car");
    make_directory("assets/car");
    write_png("assets/car/car_01.png", width, height, color);
}

/*
 * Holds the real asset files to limits of size, format and length, both by reading them directly
 * and by passing them through the game's own loaders. A small chunk walker reads the WAV headers,
 * so format, rate and length are judged without the loaders' help. Each test builds a root of real
 * contents before it opens or loads anything.
 */
#include "asset_root.hpp"
#include "car.hpp"
#include "game.hpp"
#include "music.hpp"
#include "picture.hpp"
#include "sound.hpp"

#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

struct WavFacts {
    int rate = 0;
    int bits = 0;
    int format = 0;
    double seconds = 0;
};

// Reads the header of a canonical PCM WAV file.
WavFacts read_wav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](std::size_t at) {
        // The casts to unsigned char keep a byte of 0x80 or more from turning negative and setting
        // the high bits: the bytes 0x44 0xAC give 0xAC44, which is 44100.
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    };
    WavFacts facts;
    // The chunks begin after 12 bytes: "RIFF", a size and "WAVE".
    std::size_t at = 12;
    std::uint32_t byte_rate = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            // Offsets count from the chunk's id, so the 8 bytes of id and size come before the
            // first field.
            facts.format = u16(at + 8);
            facts.rate = static_cast<int>(u32(at + 12));
            byte_rate = u32(at + 16);
            facts.bits = u16(at + 22);
        } else if (id == "data" && byte_rate > 0) {
            // The length follows from the byte rate: 176400 bytes at 88200 a second make 2
            // seconds. A "data" chunk ahead of "fmt " leaves it at 0, which is below each minimum
            // the sound test sets.
            facts.seconds = static_cast<double>(size) / byte_rate;
        }
        // Chunks start on even offsets: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return facts;
}

}  // namespace

TEST(ShippedAssets, TwentyCarsOfPlayableSizes) {
    AssetRoot root(AssetRoot::Contents::real);
    Car car;
    ASSERT_EQ(car.image_path_list.size(), 20u);
    // Sets drop duplicates, so 20 entries in contents mean that no two pictures are byte for byte
    // alike.
    std::set<std::string> names;
    std::set<std::string> contents;
    for (const std::string& path : car.image_path_list) {
        const std::string file = fs::path(path).filename().string();
        names.insert(file);
        const Picture picture = Picture::load(path);
        EXPECT_GE(picture.width(), 40) << file;
        EXPECT_LE(picture.width(), 70) << file;
        EXPECT_GE(picture.height(), 80) << file;
        EXPECT_LE(picture.height(), 140) << file;
        EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(picture.surface()->format->format)) << file;
        std::ifstream in(path, std::ios::binary);
        contents.insert(std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    std::set<std::string> expected;
    for (int i = 1; i <= 20; ++i) {
        // One digit is padded to two: 9 gives car_09.png, 10 gives car_10.png.
        expected.insert((i < 10 ? "car_0" : "car_") + std::to_string(i) + ".png");
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(contents.size(), 20u) << "every car picture is a different one";
}

TEST(ShippedAssets, PicturesFitWhereTheyAreDrawn) {
    AssetRoot root(AssetRoot::Contents::real);
    const Picture crash = Picture::load(root.path("assets/crash.png"));
    EXPECT_GE(crash.width(), 60);
    EXPECT_LE(crash.width(), 100);
    EXPECT_GE(crash.height(), 60);
    EXPECT_LE(crash.height(), 100);
    const Picture title = Picture::load(root.path("assets/menu_car.png"));
    EXPECT_LE(title.width(), 400);
    EXPECT_LE(title.height(), 270);
}

TEST(ShippedAssets, SoundsAreSixteenBitPcmOfTheirLengths) {
    struct Case {
        const char* file;
        double min_seconds, max_seconds;
    };
    const Case cases[] = {
        {"race.wav", 20, 60},
        {"engine.wav", 0.9, 2.1},
        {"crash.wav", 0.6, 1.5},
        {"collision.wav", 0.05, 0.5},
    };
    AssetRoot root(AssetRoot::Contents::real);
    for (const Case& c : cases) {
        const fs::path path = root.path(std::string("assets/") + c.file);
        const WavFacts facts = read_wav(path);
        EXPECT_EQ(facts.format, 1) << c.file;
        EXPECT_EQ(facts.bits, 16) << c.file;
        EXPECT_TRUE(facts.rate == 44100 || facts.rate == 22050) << c.file;
        EXPECT_GE(facts.seconds, c.min_seconds) << c.file;
        EXPECT_LT(facts.seconds, c.max_seconds) << c.file;
        // The header fields alone do not show that the game's loader accepts the file, so it is
        // loaded too.
        EXPECT_NO_THROW(Sound::load(path.string())) << c.file;
    }
    // The race track must also load as music, through a different class from the one used in the
    // loop.
    EXPECT_NO_THROW(Music::load(root.path("assets/race.wav")));
}

TEST(ShippedAssets, TheGameStartsOnThemAndTheFolderStaysSmall) {
    AssetRoot root(AssetRoot::Contents::real);
    EXPECT_NO_THROW(Game{});
    EXPECT_TRUE(fs::exists(root.path("assets/NanumGothicCoding-LICENSE.txt")));
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(real_assets_dir())) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    EXPECT_LT(total, 10u * 1024 * 1024);
}

// Every asset the game loads, damaged in many ways: loading it through the
// game's own path must end in the fatal failure report naming the file, or,
// where the damage leaves a file that still decodes, play on without harm.
#include "asset_loading.hpp"
#include "asset_root.hpp"
#include "damaged_files.hpp"
#include "fakes.hpp"
#include "fatal_error.hpp"
#include "music.hpp"
#include "picture.hpp"
#include "screen.hpp"
#include "sound.hpp"
#include "startup_assets.hpp"

#include <SDL_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The largest damaged headers ask for terabytes. Where the allocation fails,
// the game must see a null pointer as it does without the sanitizer, not the
// sanitizer's report that it ran out of memory.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

constexpr std::uint32_t VARIANT_SEED = 515;

Donors real_donors() {
    const std::string assets = real_assets_dir().string();
    return {read_file(assets + "/car/car_01.png"), read_file(assets + "/collision.wav"),
            read_file(assets + "/NanumGothicCoding-Bold.ttf")};
}

std::vector<DamagedFile> variants_of(const AssetSlot& asset, std::size_t index) {
    const std::string original =
        read_file((real_assets_dir().parent_path() / asset.relative).string());
    return damaged_variants(original, asset.kind, real_donors(),
                            VARIANT_SEED + static_cast<std::uint32_t>(index));
}

// Ends the whole test run, naming the variant, when one load takes longer
// than any load could: the game hangs on that file.
class HangGuard {
public:
    explicit HangGuard(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    void arm(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex_);
        what_ = what;
        ++generation_;
        changed_.notify_one();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            const long seen = generation_;
            if (!changed_.wait_for(lock, limit_,
                                   [&] { return stopping_ || generation_ != seen; })) {
                if (!what_.empty()) {
                    std::cerr << "HANG: still loading after " << limit_.count() << " s: " << what_
                              << std::endl;
                    std::_Exit(EXIT_FAILURE);
                }
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string what_;
    long generation_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

class DamagedAsset : public ::testing::TestWithParam<std::size_t> {
protected:
    DamagedAsset() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    ~DamagedAsset() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    AssetRoot root{AssetRoot::Contents::real};
    Screen screen;
};

TEST_P(DamagedAsset, EndsInTheFatalReportNamingTheFileOrStillPlays) {
    const AssetSlot& asset = asset_slots()[GetParam()];
    if (asset.loader == Loader::car_picture) {
        root.remove("assets/car");  // the damaged picture is the only one to choose
    }
    const std::string path = root.path(asset.relative);
    int loaded = 0;
    int rejected = 0;
    const std::vector<DamagedFile> variants = variants_of(asset, GetParam());
    HangGuard guard(std::chrono::seconds(60));
    for (const DamagedFile& variant : variants) {
        SCOPED_TRACE(testing::Message() << asset.relative << ": " << variant.name);
        std::cout << asset.relative << ": " << variant.name << ": " << std::flush;
        root.write_file(asset.relative, variant.bytes);
        guard.arm(std::string(asset.relative) + ": " + variant.name);
        try {
            load_through_the_game(asset.loader, screen);
            ++loaded;
            std::cout << "loaded" << std::endl;
            EXPECT_FALSE(variant.must_fail) << "this damage must not load";
        } catch (const FatalError& error) {
            ++rejected;
            const std::string message = error.what();
            std::cout << "rejected: " << message << std::endl;
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos)
                << "the report must name the file's full path: " << message;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not the fatal failure report: " << error.what();
        }
    }
    guard.arm("");
    std::cout << asset.relative << ": " << variants.size() << " damaged variants, " << loaded
              << " loaded, " << rejected << " rejected" << std::endl;
    RecordProperty("variants", static_cast<int>(variants.size()));
    RecordProperty("loaded", loaded);
    RecordProperty("rejected", rejected);
}

INSTANTIATE_TEST_SUITE_P(EveryAsset, DamagedAsset,
                         testing::Range<std::size_t>(0, asset_slots().size()),
                         [](const auto& info) { return slot_test_name(info.param); });

TEST(DamagedAssets, AtLeastFiveHundredVariantsInAllFromAFixedSeed) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < asset_slots().size(); ++i) {
        const std::vector<DamagedFile> first = variants_of(asset_slots()[i], i);
        const std::vector<DamagedFile> again = variants_of(asset_slots()[i], i);
        ASSERT_EQ(first.size(), again.size());
        for (std::size_t v = 0; v < first.size(); ++v) {
            EXPECT_EQ(first[v].bytes, again[v].bytes) << first[v].name;
        }
        total += first.size();
    }
    std::cout << "damaged variants in all: " << total << std::endl;
    EXPECT_GE(total, 500u);
}

// The slots follow the game's own list: a file the game comes to read as it
// starts is damaged here too (and in hostile_assets_test, from the same slots).
TEST(DamagedAssets, EveryStartUpFileOfTheGameHasASlot) {
    const std::vector<AssetSlot>& slots = asset_slots();
    for (const char* file : startup_assets::files) {
        const bool slotted = std::any_of(slots.begin(), slots.end(), [&](const AssetSlot& slot) {
            return slot.loader == Loader::game && std::string(slot.relative) == file;
        });
        EXPECT_TRUE(slotted) << file << " is read as the game starts but has no slot";
    }
}

}  // namespace

namespace {

std::string canonical_wav(int channels) {
    std::string wav = read_file((real_assets_dir() / "collision.wav").string());
    wav[22] = static_cast<char>(channels & 0xFF);  // the canonical header's channel count
    wav[23] = static_cast<char>(channels >> 8);
    return wav;
}

int open_file_count() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

template <typename Load>
std::string fatal_message(Load load) {
    try {
        load();
    } catch (const FatalError& error) {
        return error.what();
    }
    return "";
}

}  // namespace

// The faults the damaged variants found, one by one.

TEST(DamagedAssetFaults, APictureCutInsideAChunkIsRefusedNotDecodedForEver) {
    AssetRoot root(AssetRoot::Contents::real);
    HangGuard guard(std::chrono::seconds(30));
    const std::string path = root.path("assets/car/car_01.png");
    const std::string picture = read_file(path);
    // Cut inside the data of the chunk after the header (an ancillary one in
    // the real pictures), inside its CRC, inside the image data, and just
    // before the end: given such a file, SDL_image decodes stale bytes past its
    // end, for ever in the first two cases.
    for (std::size_t size :
         {std::size_t{44}, std::size_t{49}, picture.size() / 2, picture.size() - 1}) {
        SCOPED_TRACE(size);
        guard.arm("a car picture cut to " + std::to_string(size) + " bytes");
        root.write_file("assets/car/car_01.png", picture.substr(0, size));
        const std::string message = fatal_message([&] { Picture::load(path); });
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    }
    guard.arm("");
}

TEST(DamagedAssetFaults, MusicDeclaringNoChannelsIsRefusedBeforeTheMixerDividesByIt) {
    AssetRoot root;
    for (int channels : {0, 256, 512}) {
        SCOPED_TRACE(channels);
        root.write_file("assets/race.wav", canonical_wav(channels));
        const std::string message =
            fatal_message([&] { Music::load(root.path("assets/race.wav")); });
        EXPECT_NE(message.find("\"" + root.path("assets/race.wav") + "\""), std::string::npos)
            << message;
    }
    root.write_file("assets/race.wav", canonical_wav(1));
    EXPECT_NO_THROW(Music::load(root.path("assets/race.wav")));
}

TEST(DamagedAssetFaults, ARefusedSoundLeavesNoFileOpen) {
    AssetRoot root;
    root.write_file("assets/crash.wav", "\x13\x37\xC0\xDE");  // four bytes of no known format
    const int before = open_file_count();
    for (int i = 0; i < 50; ++i) {
        EXPECT_THROW(Sound::load(root.path("assets/crash.wav")), FatalError);
    }
    EXPECT_EQ(open_file_count(), before);
}

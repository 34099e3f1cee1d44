// Every finding of the fuzzers, minimised into the corpus as finding-*: its
// loader must refuse it with the game's fatal report, naming the file and
// the reason, before the media libraries see what made them fail.
#include "asset_root.hpp"
#include "constants.hpp"
#include "damaged_files.hpp"
#include "fatal_error.hpp"
#include "font.hpp"
#include "music.hpp"
#include "picture.hpp"
#include "sound.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

const std::function<void(const std::string&)> LOAD_PICTURE = [](const std::string& path) {
    Picture::load(path);
};
const std::function<void(const std::string&)> LOAD_SOUND = [](const std::string& path) {
    Sound::load(path);
};
const std::function<void(const std::string&)> LOAD_MUSIC = [](const std::string& path) {
    Music::load(path).play_looping();
    Music::stop();
};
const std::function<void(const std::string&)> OPEN_FONT_AND_RENDER_THE_SCORE =
    [](const std::string& path) { Font::open(path, 30).render("Score: 120", BLACK); };

struct Finding {
    const char* target;  // the fuzz target, and the corpus folder
    const char* file;
    const std::function<void(const std::string&)>* load;
    const char* reason;  // what the fatal report must say
};

const Finding FINDINGS[] = {
    {"picture", "finding-8192-by-8192-pixels-of-256-megabytes", &LOAD_PICTURE,
     "the picture is 8192 by 8192 pixels, more than the game takes"},
    {"sound", "finding-chunk-claims-3-gigabytes", &LOAD_SOUND,
     "claims 3087009508 bytes, more than 67108864 that the game reads of a sound file"},
    {"sound", "finding-sample-rate-1-hz", &LOAD_SOUND, "sample rate of 1 Hz"},
    {"music", "finding-smpl-chunk-claims-a-gigabyte", &LOAD_MUSIC,
     "chunk \"smpl\" claims 1096220732 bytes, more than"},
    {"music", "finding-sample-rate-1-hz", &LOAD_MUSIC, "sample rate of 1 Hz"},
    {"music", "finding-sample-rate-4-megahertz", &LOAD_MUSIC, "outside the 1000 to 384000 Hz"},
    // Past a chunk of odd size SDL_mixer 2.6 takes no pad byte: the "smpl"
    // chunk it finds there is one a reader that skips the pad never sees. The
    // odd chunk's name is garbage, shown as hexadecimal escapes.
    {"music", "finding-odd-chunk-hides-a-smpl-chunk", &LOAD_MUSIC,
     "chunk \"\\x00\\xff[\\xd5\" before the samples is of odd size (309 bytes)"},
    {"music", "finding-18689-channels", &LOAD_MUSIC,
     "declares 18689 channels, more than the 8 the mixer takes"},
    {"font", "finding-text-of-a-gigabyte", &OPEN_FONT_AND_RENDER_THE_SCORE,
     "on a side that the game draws"},
};

void PrintTo(const Finding& finding, std::ostream* out) {
    *out << finding.target << "/" << finding.file;
}

class FuzzFinding : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzFinding, IsRefusedWithTheFatalReportNamingTheFileAndTheReason) {
    const Finding& finding = GetParam();
    const std::string path =
        std::string(RCG_SOURCE_DIR) + "/tests/fuzz/corpus/" + finding.target + "/" + finding.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    try {
        (*finding.load)(path);
        FAIL() << "loaded " << path;
    } catch (const FatalError& error) {
        const std::string report = error.what();
        EXPECT_NE(report.find("\"" + path + "\""), std::string::npos) << report;
        EXPECT_NE(report.find(finding.reason), std::string::npos) << report;
    }
}

std::string name_of(const ::testing::TestParamInfo<Finding>& info) {
    std::string name = std::string(info.param.target) + "_" + info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, FuzzFinding, ::testing::ValuesIn(FINDINGS), name_of);

// ---- the bounds those findings led to, on either side of each

std::string little_endian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// A WAV of 8-bit PCM silence.
std::string silent_wav(std::uint32_t rate, std::uint32_t channels, std::uint32_t data_bytes) {
    const std::string format = little_endian(1, 2) + little_endian(channels, 2) +
                               little_endian(rate, 4) + little_endian(rate * channels, 4) +
                               little_endian(channels, 2) + little_endian(8, 2);
    const std::string body = "WAVEfmt " + little_endian(16, 4) + format + "data" +
                             little_endian(data_bytes, 4) + std::string(data_bytes, '\x80');
    return "RIFF" + little_endian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// A chunk of 3 bytes before the samples, with or without the pad byte after
// it: SDL_mixer 2.6 reads the first and 2.8 the second.
std::function<std::string()> wav_with_an_odd_chunk(const std::string& pad) {
    return [=] {
        const std::string wav = silent_wav(44100, 1, 400);
        const std::size_t samples_at = wav.find("data");
        std::string body = wav.substr(8, samples_at - 8) + "junk" + little_endian(3, 4) + "abc" +
                           pad + wav.substr(samples_at);
        return "RIFF" + little_endian(static_cast<std::uint32_t>(body.size()), 4) + body;
    };
}

// Samples of odd size, then a "smpl" chunk that claims a gigabyte where a
// reader that skips the pad byte finds it; one that does not finds an unknown
// chunk of 108 bytes there, steps over it and stops at a chunk of size 0.
std::string wav_hiding_a_smpl_chunk_behind_odd_samples() {
    const std::string body = silent_wav(44100, 1, 401).substr(8) + "\0" + "smpl" +
                             little_endian(1U << 30, 4) + std::string(120, '\0');
    return "RIFF" + little_endian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

struct Bound {
    const char* name;
    const std::function<void(const std::string&)>* load;
    std::function<std::string()> file;
    const char* reason;  // empty where the file must load
};

std::function<std::string()> wav(std::uint32_t rate, std::uint32_t channels,
                                 std::uint32_t data_bytes) {
    return [=] { return silent_wav(rate, channels, data_bytes); };
}

// RGBA, so that the decoded picture takes 4 bytes a pixel, as its copy does.
std::function<std::string()> png(std::uint32_t width, std::uint32_t height) {
    return [=] { return png_of_zeros(width, height, 8, 6); };
}

// At 1000 Hz each byte of 8-bit mono becomes 44.1 stereo 16-bit frames at
// the mixer's rate: 176 bytes, so 40000 bytes stay under 8 MB and 50000 do not.
const Bound BOUNDS[] = {
    {"picture_of_8_megapixels", &LOAD_PICTURE, png(4096, 2048), ""},
    {"picture_past_8_megapixels", &LOAD_PICTURE, png(4097, 2048), "more than the game takes"},
    {"sound_at_the_least_rate", &LOAD_SOUND, wav(1000, 1, 1000), ""},
    {"sound_below_the_least_rate", &LOAD_SOUND, wav(999, 1, 1000), "sample rate of 999 Hz"},
    {"sound_at_the_most_rate", &LOAD_SOUND, wav(384000, 1, 1000), ""},
    {"sound_above_the_most_rate", &LOAD_SOUND, wav(384001, 1, 1000), "sample rate of 384001 Hz"},
    {"sound_just_under_8_MB_decoded", &LOAD_SOUND, wav(1000, 1, 40000), ""},
    {"sound_past_8_MB_decoded", &LOAD_SOUND, wav(1000, 1, 50000), "in the mixer's format"},
    {"music_of_8_channels", &LOAD_MUSIC, wav(44100, 8, 8000), ""},
    {"music_of_9_channels", &LOAD_MUSIC, wav(44100, 9, 9000), "declares 9 channels"},
    {"sound_of_one_sample_frame", &LOAD_SOUND, wav(44100, 1, 1), ""},
    {"sound_of_no_sample_frame", &LOAD_SOUND, wav(44100, 1, 0), "holds no whole sample frame"},
    {"sound_of_half_a_stereo_frame", &LOAD_SOUND, wav(44100, 2, 1), "holds no whole sample frame"},
    {"music_with_an_odd_chunk_and_no_pad_byte", &LOAD_MUSIC, wav_with_an_odd_chunk(""),
     "chunk \"junk\" before the samples is of odd size (3 bytes)"},
    {"music_with_an_odd_chunk_and_its_pad_byte", &LOAD_MUSIC, wav_with_an_odd_chunk("\0"),
     "chunk \"junk\" before the samples is of odd size (3 bytes)"},
    {"music_of_odd_size", &LOAD_MUSIC, wav(44100, 1, 401), ""},
    {"music_hiding_a_smpl_chunk_behind_odd_samples", &LOAD_MUSIC,
     wav_hiding_a_smpl_chunk_behind_odd_samples, "chunk \"smpl\" claims 1073741824 bytes"},
    {"music_at_the_least_rate", &LOAD_MUSIC, wav(1000, 1, 1000), ""},
    {"music_below_the_least_rate", &LOAD_MUSIC, wav(999, 1, 1000), "sample rate of 999 Hz"},
    {"music_above_the_most_rate", &LOAD_MUSIC, wav(384001, 1, 1000), "sample rate of 384001 Hz"},
};

void PrintTo(const Bound& bound, std::ostream* out) {
    *out << bound.name;
}

class LoaderBound : public ::testing::TestWithParam<Bound> {};

TEST_P(LoaderBound, LoadsWithinItAndIsRefusedPastIt) {
    const Bound& bound = GetParam();
    const AssetRoot root;
    root.write_file("assets/bound", bound.file());
    const std::string path = root.path("assets/bound");
    if (*bound.reason == '\0') {
        EXPECT_NO_THROW((*bound.load)(path));
        return;
    }
    try {
        (*bound.load)(path);
        FAIL() << "loaded " << bound.name;
    } catch (const FatalError& error) {
        EXPECT_NE(std::string(error.what()).find(bound.reason), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(EitherSide, LoaderBound, ::testing::ValuesIn(BOUNDS),
                         [](const ::testing::TestParamInfo<Bound>& info) {
                             return info.param.name;
                         });

}  // namespace

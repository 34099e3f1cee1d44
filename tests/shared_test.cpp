#include "asset_root.hpp"
#include "fakes.hpp"
#include "fatal_error.hpp"
#include "fatal_report.hpp"
#include "picture.hpp"
#include "pixel_spans.hpp"
#include "random.hpp"
#include "resource_path.hpp"
#include "sleep.hpp"
#include "sound.hpp"
#include "virtual_controller.hpp"
#include "wait.hpp"

#include <SDL_platform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(ResourcePath, JoinsTheAbsoluteWorkingDirectoryWithoutLookingForTheFile) {
    AssetRoot root;
    const std::string cwd = fs::current_path().generic_u8string();
    EXPECT_EQ(resource_path("assets/car"), cwd + "/assets/car");
    EXPECT_EQ(resource_path("assets/no-such-file.png"), cwd + "/assets/no-such-file.png");
    EXPECT_TRUE(fs::path(resource_path("x")).is_absolute());
}

TEST(ResourcePath, AtTheFileSystemRootHasOneSeparator) {
    const fs::path before = fs::current_path();
    fs::current_path("/");
    const std::string root = fs::current_path().generic_u8string();  // "/", or "C:/" on Windows
    const std::string joined = resource_path("assets/car");
    fs::current_path(before);
    EXPECT_EQ(joined, root + "assets/car");
}

TEST(ResourcePath, AVanishedWorkingDirectoryIsFatal) {
    const fs::path before = fs::current_path();
    {
        AssetRoot root;
        fs::create_directory("gone");
        fs::current_path("gone");
        std::error_code refused;
        fs::remove("../gone", refused);
        if (refused) {
            fs::current_path(before);
            GTEST_SKIP() << "this system keeps a program's working directory: " << refused.message();
        }
        EXPECT_THROW(resource_path("assets/car"), FatalError);
    }
    fs::current_path(before);
}

// Every start against the eight-byte words and lengths round the word and the
// four-word turn: exactly the span is rewritten, its neighbours are not.
TEST(PixelSpans, RewriteExactlyTheSpanFromAnyStartAndOfAnyLength) {
    constexpr std::uint32_t AROUND = 0x12345678u;
    for (std::size_t start = 0; start < 4; ++start) {
        for (std::size_t count : {0, 1, 2, 3, 7, 8, 9, 10, 17, 31, 480}) {
            alignas(8) std::uint32_t row[490];
            std::fill(std::begin(row), std::end(row), AROUND);
            fill_pixels(row + start, count, 0xff808080u);
            set_pixel_bits(row + start + count / 2, count - count / 2, 0x00000001u);
            for (std::size_t i = 0; i < std::size(row); ++i) {
                const bool in_fill = i >= start && i < start + count;
                const bool in_bits = i >= start + count / 2 && i < start + count;
                const std::uint32_t expected = !in_fill  ? AROUND
                                               : in_bits ? 0xff808081u
                                                         : 0xff808080u;
                ASSERT_EQ(row[i], expected)
                    << "start " << start << ", count " << count << ", pixel " << i;
            }
        }
    }
}

TEST(Random, DrawsCoverExactlyTheirRanges) {
    reseed_random_for_testing(7);
    struct Case {
        const char* name;
        std::function<int()> draw;
        int low;
        int high;  // both included
    };
    const std::vector<int> list{3, 5, 8};
    const Case cases[] = {
        {"half-open [0, 3)", [] { return random_range(0, 3); }, 0, 2},
        {"half-open [0, 400)", [] { return random_range(0, 400); }, 0, 399},
        {"closed [4, 9]", [] { return random_int(4, 9); }, 4, 9},
        {"closed [2, 2]", [] { return random_int(2, 2); }, 2, 2},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            const int value = c.draw();
            ASSERT_GE(value, c.low) << c.name;
            ASSERT_LE(value, c.high) << c.name;
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.high - c.low + 1)) << c.name;
    }
    std::map<int, int> picked;
    for (int i = 0; i < 30000; ++i) {
        ++picked[random_choice(list)];
    }
    ASSERT_EQ(picked.size(), 3u);
    for (const auto& [value, times] : picked) {
        EXPECT_NEAR(times, 10000, 600) << value;
    }
}

namespace {

// Keeps what a death test's process wrote to stderr.
class KeepsStderr : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit KeepsStderr(std::vector<std::string>& kept) : kept_(kept) {}
    bool MatchAndExplain(const std::string& text,
                         ::testing::MatchResultListener*) const override {
        kept_.push_back(text);
        return true;
    }
    void DescribeTo(std::ostream* out) const override { *out << "anything"; }

private:
    std::vector<std::string>& kept_;
};

}  // namespace

TEST(Random, ReseedingRepeatsTheSequenceAndTheFirstSeedIsNotFixed) {
    // Each draws from a process of its own, started anew (not forked from
    // this one, whose generator may have drawn already), before any reseed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> first_draws;
    for (int process = 0; process < 2; ++process) {
        EXPECT_EXIT(
            {
                for (int i = 0; i < 4; ++i) std::cerr << random_int(0, 1000000) << ' ';
                std::exit(0);
            },
            ::testing::ExitedWithCode(0),
            ::testing::Matcher<const std::string&>(new KeepsStderr(first_draws)));
    }
    ASSERT_EQ(first_draws.size(), 2u);
    EXPECT_NE(first_draws[0], first_draws[1]) << "two runs of the game drew the same cars";

    reseed_random_for_testing(99);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) first.push_back(random_int(0, 1000000));
    reseed_random_for_testing(99);
    std::vector<int> second;
    for (int i = 0; i < 10; ++i) second.push_back(random_int(0, 1000000));
    EXPECT_EQ(first, second);
    EXPECT_THROW(random_choice(std::vector<int>{}), std::invalid_argument);
}

namespace {

// The threads of this process as the system lists them, by name; empty where
// the system lists none (Windows).
std::vector<std::string> thread_names() {
    std::vector<std::string> names;
    std::error_code unlisted;
    for (const auto& task : fs::directory_iterator("/proc/self/task", unlisted)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
    return all;
}

}  // namespace

// The report's box is shown from a fork, which may call SDL and Xlib only
// where no other thread ran: by then the sound's and the controllers' threads
// have ended.
TEST(FatalReport, EndsTheSoundsAndTheControllersThreadsFirst) {
    if (std::string(SDL_GetPlatform()) == "Windows" || thread_names().empty()) {
        GTEST_SKIP() << "no fork here, or no list of a process's threads";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a process of its own, every thread running
    std::vector<std::string> said;
    EXPECT_EXIT(
        {
            VirtualController pad;
            const std::vector<std::string> before = thread_names();
            std::cerr << "before: " << joined(before) << "\n";
            if (before.size() < 2) {
                std::_Exit(2);  // the sound's thread was not seen running
            }
            report_fatal("a failure to report");
            // A thread that ends is listed until the system has let it go.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (thread_names().size() > 1 && std::chrono::steady_clock::now() < deadline) {
                wait_about(std::chrono::milliseconds(1));
            }
            std::cerr << "after: " << joined(thread_names()) << std::endl;
            std::_Exit(thread_names().size() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::Matcher<const std::string&>(new KeepsStderr(said)))
        << (said.empty() ? "" : said.front());
}

TEST(FatalReport, NamesTheFullPathAndSdlsOwnReason) {
    AssetRoot root;
    const std::string missing = root.path("assets/missing.png");
    try {
        Picture::load(missing);
        FAIL() << "loading a missing picture must fail";
    } catch (const FatalError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("\"" + missing + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("cannot load the picture"), std::string::npos) << message;
        EXPECT_GT(message.size(), missing.size() + 30) << "SDL's reason is missing: " << message;
    }
    root.write_file("assets/garbage.wav", "not a sound at all");
    EXPECT_THROW(Sound::load(root.path("assets/garbage.wav")), FatalError);
}

// The game's pauses keep input moving meanwhile: the work runs again and
// again through the pause, which still lasts its whole time.
TEST(Sleep, RunsItsMeanwhileThroughThePauseAndLastsTheWholeSecond) {
    int calls = 0;
    const auto started = std::chrono::steady_clock::now();
    sleep_seconds(1, [&] { ++calls; });
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_GE(calls, 2) << "the meanwhile work must run more than once in a second";
}

// A test's own fake inside its fixture's: when the inner one goes, the pauses
// are the outer one's again, not real ones.
TEST(FakeSleep, OneMadeInsideAnotherHandsTheSleepBackToIt) {
    FakeSleep outer;
    {
        FakeSleep inner;
        sleep_seconds(4);
        EXPECT_EQ(inner.pauses, std::vector<int>{4});
    }
    sleep_seconds(1);
    EXPECT_EQ(outer.pauses, std::vector<int>{1});
}

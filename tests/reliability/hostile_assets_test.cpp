// Hostile asset files in every slot that the game reads a file from: each is
// loaded the way the game does in a process of its own (load_asset), which
// must end normally, within a minute, in the fatal failure report naming the
// file and the true reason (or, where the file is harmless, play on), with a
// peak resident memory under 200 MB (getrusage's, through load_asset).
#include "asset_loading.hpp"
#include "asset_root.hpp"
#include "damaged_files.hpp"
#include "picture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <tuple>

namespace {

constexpr std::uint32_t HOSTILE_SEED = 1313;
constexpr long MOST_PEAK_KB = 200 * 1024;
// No load takes a second even on a loaded machine; a minute means a hang.
constexpr auto HANG_LIMIT = std::chrono::seconds(60);
// Far past the bound: stop a runaway before it takes the machine down.
constexpr long RUNAWAY_KB = 2 * 1024 * 1024;

// What load_asset printed about its loading child, line by line.
struct Outcome {
    std::string output;
    std::string stopped;  // why it was killed here, if it was
    double seconds = 0;

    // The rest of the first line that starts with `prefix`, or "?".
    std::string line(const std::string& prefix) const {
        for (std::size_t at = 0; at < output.size();) {
            const std::size_t end = std::min(output.find('\n', at), output.size());
            if (output.compare(at, prefix.size(), prefix) == 0) {
                return output.substr(at + prefix.size(), end - at - prefix.size());
            }
            at = end + 1;
        }
        return "?";
    }
    // "loaded", "fatal: ..." or "unexpected: ...".
    std::string said() const {
        for (const std::string prefix : {"loaded", "fatal: ", "unexpected: "}) {
            if (line(prefix) != "?") return prefix + line(prefix);
        }
        return "nothing";
    }
    long peak_kb() const { return std::atol(line("peak-kB: ").c_str()); }
};

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

void read_available(int fd, std::string& into) {
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
    }
}

// Runs load_asset on `root`, in a process group of its own, and waits for it,
// killing the group on a hang or a runaway.
Outcome run_loader(const std::string& root, Loader loader) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(out[1], STDOUT_FILENO);
        execl(RCG_ASSET_LOADER, RCG_ASSET_LOADER, root.c_str(),
              loader == Loader::car_picture ? "car" : "game", static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(pid, pid);
    ::close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    Outcome outcome;
    int status = 0;
    while (true) {
        pollfd readable{out[0], POLLIN, 0};
        poll(&readable, 1, 50);
        read_available(out[0], outcome.output);
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        const pid_t loading = std::atoi(outcome.line("loader-pid: ").c_str());
        const bool hung = std::chrono::steady_clock::now() - started > HANG_LIMIT;
        const bool runaway = loading > 0 && resident_kb(loading) > RUNAWAY_KB;
        if (outcome.stopped.empty() && (hung || runaway)) {
            outcome.stopped = hung ? "still loading after a minute" : "resident memory past 2 GB";
            kill(-pid, SIGKILL);
        }
    }
    read_available(out[0], outcome.output);
    ::close(out[0]);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.stopped += " (load_asset itself failed)";
    }
    return outcome;
}

class HostileAsset : public ::testing::TestWithParam<std::size_t> {
protected:
    AssetRoot root{AssetRoot::Contents::real};
};

TEST_P(HostileAsset, EndsInTheFatalReportWithTheTrueReasonOrPlaysWithinBoundedMemory) {
    const AssetSlot& slot = asset_slots()[GetParam()];
    const std::string original =
        read_file((real_assets_dir().parent_path() / slot.relative).string());
    if (slot.loader == Loader::car_picture) {
        root.remove("assets/car");  // the hostile picture is the only one to choose
    }
    const std::string path = root.path(slot.relative);
    const HostileFile restored{"the original", Shape::bytes, original, 0, ""};
    double slowest = 0;
    long highest = 0;
    for (const HostileFile& file : hostile_variants(
             slot.reader, original, HOSTILE_SEED + static_cast<std::uint32_t>(GetParam()))) {
        SCOPED_TRACE(testing::Message() << slot.relative << ": " << file.name);
        lay_down(file, path);
        const Outcome outcome = run_loader(root.dir().string(), slot.loader);
        lay_down(restored, path);
        const std::string said = outcome.said();
        std::cout << slot.relative << ": " << file.name << ": " << said << " ["
                  << outcome.peak_kb() / 1024 << " MB peak, " << outcome.seconds << " s]"
                  << std::endl;
        slowest = std::max(slowest, outcome.seconds);
        highest = std::max(highest, outcome.peak_kb());
        if (!outcome.stopped.empty() || outcome.line("signal: ") != "?") {
            ADD_FAILURE() << "killed here or ended by a signal: " << outcome.stopped << "\n"
                          << outcome.output;
            continue;
        }
        EXPECT_EQ(outcome.line("status: "), "0") << outcome.output;
        EXPECT_GT(outcome.peak_kb(), 0) << outcome.output;
        EXPECT_LT(outcome.peak_kb(), MOST_PEAK_KB) << "peak resident memory in kB";
        if (file.reason.empty()) {
            EXPECT_EQ(said, "loaded") << "a harmless file must load and play";
        } else {
            EXPECT_EQ(said.rfind("fatal: ", 0), 0u) << said;
            EXPECT_NE(said.find("\"" + path + "\""), std::string::npos)
                << "the report must name the file's full path";
            EXPECT_NE(said.find(file.reason), std::string::npos)
                << "the report must give the reason \"" << file.reason << "\"";
        }
    }
    std::cout << slot.relative << ": worst case " << highest / 1024 << " MB peak, " << slowest
              << " s" << std::endl;
    RecordProperty("peak_kB", static_cast<int>(highest));
}

INSTANTIATE_TEST_SUITE_P(EverySlot, HostileAsset,
                         testing::Range<std::size_t>(0, asset_slots().size()),
                         [](const auto& info) { return slot_test_name(info.param); });

// The bombs are real pictures: one of the same making, small enough to
// decode, decodes to its declared size.
TEST(HostileFiles, APngOfZerosDecodesToItsDeclaredSize) {
    AssetRoot root;
    for (const auto& [width, height, depth, colour] :
         {std::tuple{300, 200, 8, 6}, std::tuple{257, 3, 1, 0}, std::tuple{1000, 1000, 8, 3},
          std::tuple{64, 64, 16, 6}}) {
        SCOPED_TRACE(testing::Message() << width << " by " << height << ", depth " << depth);
        root.write_file("assets/crash.png", png_of_zeros(width, height, depth, colour));
        const Picture picture = Picture::load(root.path("assets/crash.png"));
        EXPECT_EQ(picture.width(), width);
        EXPECT_EQ(picture.height(), height);
    }
}

}  // namespace

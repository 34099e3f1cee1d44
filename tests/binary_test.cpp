/*
 * Starts the built game as a child process, in an asset root that a case has damaged or with an
 * audio driver that does not exist, and checks how it ends. Each case runs the binary through the
 * shell, then compares the exit status and the text on stderr with what it expects.
 */
#include "asset_root.hpp"
#include "startup_assets.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

struct Outcome {
    bool exited = false;
    // No exit status equals -1, since they lie between 0 and 255.
    int status = -1;
    std::string error_output;
};

// Runs the real game binary in the asset root, headless, until it ends.
Outcome run_game(const AssetRoot& root, const std::string& audio_driver = "dummy") {
    const std::string err = root.path("stderr.txt");
    // The cd comes first so that relative paths resolve in this root. A game that hangs is killed
    // after 20 seconds, which gives a status of 137 (128 + 9) and so fails the test instead of
    // blocking it.
    const std::string command = "cd '" + root.dir().string() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=" + audio_driver +
                                " timeout -s KILL 20 '" RCG_GAME_BINARY "' </dev/null >/dev/null 2>'" +
                                err + "'";
    // The result is a wait status, not the exit code itself, hence the macros that take it apart.
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.exited = WIFEXITED(raw);
    outcome.status = WEXITSTATUS(raw);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    outcome.error_output = text.str();
    return outcome;
}

// The first `bytes` bytes of the game's real font.
std::string font_cut_to(std::size_t bytes) {
    // The names in startup_assets include the assets folder, so they are joined to its parent.
    std::ifstream in(real_assets_dir().parent_path() / startup_assets::font, std::ios::binary);
    std::string font(bytes, '\0');
    in.read(font.data(), static_cast<std::streamsize>(bytes));
    // Where the file is shorter than `bytes`, this cuts off the zeros left at the end of the
    // buffer.
    font.resize(static_cast<std::size_t>(in.gcount()));
    return font;
}

}  // namespace

TEST(GameBinary, AFailureAtStartUpExitsWithStatusOneAndNamesWhatFailed) {
    struct Case {
        const char* name;
        std::function<void(const AssetRoot&)> damage;
        std::string audio_driver;
        std::string must_name;  // relative to the asset root, or a phrase
        bool is_path;
    };
    const Case cases[] = {
        {"title picture missing",
         [](const AssetRoot& r) { r.remove(startup_assets::title_picture); }, "dummy",
         startup_assets::title_picture, true},
        {"music garbage",
         [](const AssetRoot& r) { r.write_file(startup_assets::race_music, "garbage"); }, "dummy",
         startup_assets::race_music, true},
        {"font truncated",
         [](const AssetRoot& r) { r.write_file(startup_assets::font, font_cut_to(1024)); },
         "dummy", startup_assets::font, true},
        {"font of its header alone",
         [](const AssetRoot& r) { r.write_file(startup_assets::font, font_cut_to(12)); },
         "dummy", startup_assets::font, true},
        {"car directory missing",
         [](const AssetRoot& r) { r.remove(startup_assets::car_directory); }, "dummy",
         startup_assets::car_directory, true},
        {"engine sound missing",
         [](const AssetRoot& r) { r.remove(startup_assets::engine_sound); }, "dummy",
         startup_assets::engine_sound, true},
        {"no audio device", [](const AssetRoot&) {}, "no-such-driver", "no usable audio device",
         false},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps the damage of one from deciding the outcome of the next.
        AssetRoot root;
        c.damage(root);
        const Outcome outcome = run_game(root, c.audio_driver);
        EXPECT_TRUE(outcome.exited) << c.name << ": ended by a signal";
        EXPECT_EQ(outcome.status, 1) << c.name;
        // A path must appear in full, as the root spells it; a phrase is looked for as it stands.
        const std::string wanted = c.is_path ? root.path(c.must_name) : c.must_name;
        EXPECT_NE(outcome.error_output.find(wanted), std::string::npos)
            << c.name << ": " << outcome.error_output;
    }
}

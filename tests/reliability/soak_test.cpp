// The real game on its real assets, driven frame by frame with random keys for
// a long time: every frame must keep the invariants of a race, and memory
// must stay flat.
#include "asset_root.hpp"
#include "constants.hpp"
#include "fakes.hpp"
#include "game.hpp"
#include "random.hpp"
#include "screen.hpp"

#include <SDL_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#ifndef RCG_SOAK_RACE_FRAMES
// The build can define another length; a run of 10000 race frames or fewer skips the memory
// comparison, and every run still needs more than 10 crashes to pass.
#define RCG_SOAK_RACE_FRAMES 200000
#endif

namespace {

constexpr std::uint32_t SOAK_SEED = 20240611;
constexpr long RACE_FRAMES = RCG_SOAK_RACE_FRAMES;
// Resident memory is compared from here on: by then every code path has run
// and the allocators hold what they keep for good.
constexpr long WARM_UP_RACE_FRAMES = 10000;
// Over the default 190000 frames after warm-up this allows about 5.5 bytes per frame, so 16 bytes
// leaked on each one (some 2970 kB) would fail the test.
constexpr long RSS_GROWTH_LIMIT_KB = 1024;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine (up to 256 MB), so the
// resident size says nothing about leaks there; LeakSanitizer checks at exit.
constexpr bool RSS_IS_MEANINGFUL = false;
#else
constexpr bool RSS_IS_MEANINGFUL = true;
#endif

// Gives -1 when the status file has no VmRSS line; the test asserts that the warm figure is
// positive before comparing.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// One key event, used twice: pushed into SDL's queue for the game and fed to expect_after for the
// prediction.
struct Key {
    Uint32 type;
    SDL_Keycode sym;
    bool repeat;
};

// Random presses and releases: Space often on the title screen so races follow
// each other, arrows mostly during a race, and now and then a repeat or a key
// the game does not use.
class RandomKeyboard {
public:
    explicit RandomKeyboard(std::uint32_t seed) : engine_(seed) {}

    // May return an empty batch. The likely Space comes first, so the keys after it in the same
    // batch already act on the new race. The number of random draws depends on menu_on, so a seed
    // repeats a run only while the game itself behaves the same.
    std::vector<Key> next_batch(bool menu_on) {
        std::vector<Key> batch;
        if (menu_on && chance(0.3)) {
            batch.push_back({SDL_KEYDOWN, SDLK_SPACE, chance(0.2)});
        }
        if (chance(0.3)) {
            const int count = std::uniform_int_distribution<int>(1, 3)(engine_);
            for (int i = 0; i < count; ++i) {
                batch.push_back(random_key());
            }
        }
        return batch;
    }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }

    Key random_key() {
        // The arrows are listed twice to weight them: 8 picks in 11 are arrows.
        static const SDL_Keycode keys[] = {SDLK_UP,    SDLK_DOWN, SDLK_LEFT,  SDLK_RIGHT,
                                           SDLK_UP,    SDLK_DOWN, SDLK_LEFT,  SDLK_RIGHT,
                                           SDLK_SPACE, SDLK_a,    SDLK_ESCAPE};
        const SDL_Keycode sym =
            keys[std::uniform_int_distribution<std::size_t>(0, std::size(keys) - 1)(engine_)];
        // Works out at 48% fresh presses, 12% repeats and 40% releases. A release need not follow
        // a press of the same key.
        if (chance(0.6)) {
            return {SDL_KEYDOWN, sym, chance(0.2)};
        }
        return {SDL_KEYUP, sym, false};
    }

    std::mt19937 engine_;
};

// What process_events must make of a batch, worked out apart from the game.
struct Expected {
    bool menu_on;
    int dx;
    int dy;
    // The default lets run_frame pass just the three values it reads from the game.
    bool race_started = false;
};

// Applies the keys in order, since a Space halfway through changes what the later ones mean. On
// the title screen everything but a fresh Space is ignored, releases included, so old speeds stay
// until a race starts.
Expected expect_after(const std::vector<Key>& batch, Expected state) {
    for (const Key& key : batch) {
        const bool fresh_down = key.type == SDL_KEYDOWN && !key.repeat;
        if (state.menu_on) {
            if (fresh_down && key.sym == SDLK_SPACE) {
                // A start clears both speeds. With menu_on now false, a batch can start one race
                // at most, hence the single pause of 4 that check_events expects.
                state = {false, 0, 0, true};
            }
        } else if (fresh_down) {
            // Presses add up instead of setting a speed: two fresh Rights give 10, and a Left
            // after them 5. Releasing either key of the pair then gives 0.
            state.dx += key.sym == SDLK_RIGHT ? 5 : key.sym == SDLK_LEFT ? -5 : 0;
            state.dy += key.sym == SDLK_DOWN ? 5 : key.sym == SDLK_UP ? -5 : 0;
        } else if (key.type == SDL_KEYUP) {
            if (key.sym == SDLK_LEFT || key.sym == SDLK_RIGHT) state.dx = 0;
            if (key.sym == SDLK_UP || key.sym == SDLK_DOWN) state.dy = 0;
        }
    }
    return state;
}

bool wholly_on_screen(const Car& car) {
    return car.x >= 0 && car.y >= 0 && car.x + car.width <= SCREEN_WIDTH &&
           car.y + car.height <= SCREEN_HEIGHT;
}

class Soak : public ::testing::Test {
protected:
    // The body runs after the members are built, so events queued and random numbers drawn during
    // their construction do not reach the test.
    Soak() {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        reseed_random_for_testing(SOAK_SEED);
    }
    ~Soak() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    void run_frame(const std::vector<Key>& batch);
    void check_events(const Expected& expected, std::size_t pauses_before);
    void run_race_frame();
    void on_pause(int seconds);
    bool player_hits_traffic() const;
    void check_traffic(const char* when) const;

    // Built in this order and destroyed in reverse: the pause callback, which reads the game, goes
    // before the game, and the game before the screen.
    AssetRoot root{AssetRoot::Contents::real};
    Screen screen;
    Game game;
    FakeSleep sleep{[this](int seconds) { on_pause(seconds); }};

    long race_frames = 0;
    long title_frames = 0;
    long races = 0;
    long crashes = 0;
    int crash_pauses_this_frame = 0;
    bool player_entered = false;
};

void Soak::run_frame(const std::vector<Key>& batch) {
    for (const Key& key : batch) {
        push_key(key.type, key.sym, key.repeat);
    }
    // The prediction needs the state from before process_events, which changes it. The pause count
    // is taken here for the same reason: a race's starting pause happens inside that call.
    const Expected expected = expect_after(batch, {game.menu_on, game.player.dx, game.player.dy});
    const std::size_t pauses_before = sleep.pauses.size();
    ASSERT_FALSE(game.process_events()) << "no quit was sent";
    check_events(expected, pauses_before);
    // Read after the events, so a race started by this batch gets its first race frame in the same
    // call.
    if (game.menu_on) {
        const int score = game.score;
        game.display_menu(screen);
        EXPECT_EQ(game.score, score) << "the title screen keeps the last race's score";
        ++title_frames;
    } else {
        run_race_frame();
    }
    screen.present();
}

void Soak::check_events(const Expected& expected, std::size_t pauses_before) {
    EXPECT_EQ(game.menu_on, expected.menu_on);
    EXPECT_EQ(game.player.dx, expected.dx);
    EXPECT_EQ(game.player.dy, expected.dy);
    const std::vector<int> new_pauses(sleep.pauses.begin() + pauses_before, sleep.pauses.end());
    EXPECT_EQ(new_pauses, expected.race_started ? std::vector<int>{4} : std::vector<int>{});
    if (expected.race_started) {
        ++races;
        EXPECT_EQ(game.score, 0);
        EXPECT_EQ(game.player.x, SCREEN_WIDTH / 2);
        EXPECT_EQ(game.player.y, SCREEN_HEIGHT - game.player.height);
        EXPECT_TRUE(wholly_on_screen(game.player)) << "every real car picture starts on the screen";
        // Set afresh for each race; run_race_frame then only ever turns it on.
        player_entered = wholly_on_screen(game.player);
        for (const Car& car : game.cars) {
            EXPECT_EQ(car.y, -car.height) << "a new race places the traffic above the top edge";
        }
        check_traffic("at the start of a race");
    }
}

void Soak::run_race_frame() {
    const int score_before = game.score;
    crash_pauses_this_frame = 0;
    // A crash pauses inside this call, so on_pause runs before it returns and counts the pause.
    game.run_logic(screen);
    EXPECT_EQ(game.menu_on, crash_pauses_this_frame > 0)
        << "the race ends exactly when the player car hits traffic";
    if (crash_pauses_this_frame == 0) {
        EXPECT_FALSE(player_hits_traffic()) << "an overlap went unnoticed";
    } else {
        ++crashes;
    }
    EXPECT_EQ(game.score % 10, 0) << game.score;
    EXPECT_GE(game.score, score_before) << "the score never decreases within a race";
    check_traffic("after the race rules");

    // The cars move in display_frame, even on the frame of a crash. An overlap made by these moves
    // is not checked here, as the game looks for it in the next run_logic.
    const int score_after_rules = game.score;
    game.display_frame(screen);
    EXPECT_EQ(game.score, score_after_rules) << "only the race rules score";
    player_entered = player_entered || wholly_on_screen(game.player);
    if (player_entered) {
        EXPECT_TRUE(wholly_on_screen(game.player))
            << "player car at (" << game.player.x << ", " << game.player.y << "), "
            << game.player.width << " by " << game.player.height;
    }
    check_traffic("after the moves");
    ++race_frames;
}

void Soak::on_pause(int seconds) {
    if (seconds == 1) {
        ++crash_pauses_this_frame;
        EXPECT_TRUE(game.menu_on) << "the crash pause comes after the race has ended";
        EXPECT_TRUE(player_hits_traffic()) << "a crash pause without an overlap";
    } else {
        EXPECT_EQ(seconds, 4) << "the only other pause starts a race";
    }
}

// Uses the game's own check_crash, so the soak tests when a crash is acted on, not the geometry of
// the overlap.
bool Soak::player_hits_traffic() const {
    for (const Car& car : game.cars) {
        if (game.player.check_crash(car)) {
            return true;
        }
    }
    return false;
}

void Soak::check_traffic(const char* when) const {
    for (std::size_t i = 0; i < game.cars.size(); ++i) {
        const Car& car = game.cars[i];
        SCOPED_TRACE(testing::Message() << "traffic car " << i << " " << when);
        EXPECT_GE(car.dy, 4);
        EXPECT_LE(car.dy, 9);
        EXPECT_EQ(car.dx, 0);
        EXPECT_GE(car.x, 0);
        // Strictly less: a car 100 wide on a screen 800 wide may have x from 0 to 699.
        EXPECT_LT(car.x, SCREEN_WIDTH - car.width);
        EXPECT_GT(car.width, 0);
        EXPECT_EQ(car.width, car.image.width());
        EXPECT_EQ(car.height, car.image.height());
    }
}

TEST_F(Soak, RandomKeysForAllTheRaceFramesKeepEveryInvariantAndMemoryFlat) {
    SCOPED_TRACE(testing::Message() << "soak seed " << SOAK_SEED);
    RandomKeyboard keyboard(SOAK_SEED);
    long warm_rss_kb = -1;
    long frame = 0;
    const auto start = std::chrono::steady_clock::now();
    // Stops at the first failing frame, whose number the trace reports. Title frames do not count
    // towards the length.
    while (race_frames < RACE_FRAMES && !HasFailure()) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << ", race frame " << race_frames);
        run_frame(keyboard.next_batch(game.menu_on));
        ++frame;
        // race_frames can stand at this value through several title frames; the second condition
        // keeps the first sample.
        if (race_frames == WARM_UP_RACE_FRAMES && warm_rss_kb < 0) {
            warm_rss_kb = resident_kb();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long final_rss_kb = resident_kb();

    std::cout << "soak: " << race_frames << " race frames and " << title_frames << " title frames, "
              << races << " races, " << crashes << " crashes, in " << seconds
              << " s: " << static_cast<long>(frame / seconds)
              << " frames per second of simulated play (" << frame / seconds / FPS
              << " times real time)\n"
              << "soak: VmRSS " << warm_rss_kb << " kB after " << WARM_UP_RACE_FRAMES
              << " race frames, " << final_rss_kb << " kB after " << race_frames
              << (RSS_IS_MEANINGFUL ? "" : " (under AddressSanitizer: not compared)") << std::endl;
    RecordProperty("frames_per_second", static_cast<int>(frame / seconds));
    RecordProperty("rss_kb_warm", static_cast<int>(warm_rss_kb));
    RecordProperty("rss_kb_final", static_cast<int>(final_rss_kb));

    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(race_frames, RACE_FRAMES);
    EXPECT_GT(crashes, 10) << "the soak must go through many crashes and restarts";
    // Each race ends in a crash except one still running at the end: 41 races and 40 crashes
    // mid-race, or 41 of both on the title screen.
    EXPECT_EQ(races, crashes + (game.menu_on ? 0 : 1));
    if (RSS_IS_MEANINGFUL && RACE_FRAMES > WARM_UP_RACE_FRAMES) {
        ASSERT_GT(warm_rss_kb, 0);
        EXPECT_LT(final_rss_kb - warm_rss_kb, RSS_GROWTH_LIMIT_KB)
            << "resident memory grew from " << warm_rss_kb << " kB to " << final_rss_kb << " kB";
    }
}

}  // namespace

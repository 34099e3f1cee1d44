#pragma once

#include "asset_root.hpp"
#include "fakes.hpp"
#include "game.hpp"
#include "screen.hpp"

#include <SDL_events.h>

#include <gtest/gtest.h>

#include <memory>

// A Game on small assets of known sizes, with the pauses replaced, in front
// of a fresh screen and an empty event queue.
class GameTest : public ::testing::Test {
protected:
    GameTest() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    ~GameTest() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    Game& game() {
        if (!game_) {
            game_ = std::make_unique<Game>();
        }
        return *game_;
    }

    // Starts a race through Space, as the player would.
    void start_race() {
        press(SDLK_SPACE);
        ASSERT_FALSE(game().process_events());
        ASSERT_FALSE(game().menu_on);
    }

    // Puts every car where the test wants it; sizes come from their pictures.
    void place(Car& car, int x, int y) {
        car.x = x;
        car.y = y;
    }

    // Traffic far apart from each other and from the player car.
    void park_everything() {
        place(game().player, 400, 700);
        place(game().cars[0], 0, 100);
        place(game().cars[1], 130, 300);
        place(game().cars[2], 260, 500);
    }

    AssetRoot root;
    FakeSleep sleep;
    Screen screen;

private:
    std::unique_ptr<Game> game_;
};

// The bounding box of the pixels of one colour within a band of rows.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int centre_x() const { return (left + right) / 2; }
    int centre_y() const { return (top + bottom) / 2; }
};

inline Box find_color(const Screen& screen, SDL_Color color, int top_row, int bottom_row) {
    Box box;
    for (int y = top_row; y <= bottom_row; ++y) {
        for (int x = 0; x < screen.surface()->w; ++x) {
            if (same_color(screen.pixel(x, y), color)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

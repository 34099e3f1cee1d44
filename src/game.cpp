#include "game.hpp"

#include "constants.hpp"
#include "display.hpp"
#include "display_events.hpp"
#include "quit_signals.hpp"
#include "resource_path.hpp"
#include "sleep.hpp"
#include "startup_assets.hpp"

#include <SDL_mouse.h>

namespace {

constexpr int STEER_STEP = 5;
constexpr int POINTS = 10;
constexpr int RACE_START_PAUSE_SECONDS = 4;
constexpr int CRASH_PAUSE_SECONDS = 1;

std::vector<Lane> make_lanes() {
    std::vector<Lane> lanes(LANE_COUNT);
    for (int i = 0; i < LANE_COUNT; ++i) {
        Lane& lane = lanes[i];
        lane.x = i * static_cast<int>(lane.space + lane.width);
    }
    return lanes;
}

std::vector<Car> make_traffic() {
    std::vector<Car> cars;
    cars.reserve(CAR_COUNT);
    for (int i = 0; i < CAR_COUNT; ++i) {
        cars.emplace_back();
    }
    return cars;
}

// Every event pending now, taken off the queue at once: what arrives while
// the batch is handled stays queued for the next call.
std::vector<SDL_Event> take_pending_events() {
    pump_display_events();
    std::vector<SDL_Event> batch;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        batch.push_back(event);
    }
    return batch;
}

// The race start and crash pauses stop the game but keep moving the input
// that arrives meanwhile from the display connection into SDL's event queue,
// where it waits for the next process_events. Left on the connection, a flood
// of key presses (a stuck or scripted keyboard) piles up there during each
// pause without bound, and SDL's X11 key-repeat check scans all of that
// backlog for every key release it takes from it: the game falls ever further
// behind, its memory grows with the flood and a quit request waits behind it.
// SDL's own queue holds at most 65535 events and drops the rest (the e2e case
// key_flood holds the game to that). The picture presented last stays up
// through the pause, so it is handed to the screen first.
void pause_the_game(int seconds) {
    deliver_presented_picture();
    sleep_seconds(seconds, pump_display_events);
}

}  // namespace

Game::Game()
    : image_intro(Picture::load(resource_path(startup_assets::title_picture))),
      race_music(Music::load(resource_path(startup_assets::race_music))),
      font_40(Font::open(resource_path(startup_assets::font), 40)),
      font_30(Font::open(resource_path(startup_assets::font), 30)),
      lanes(make_lanes()),
      cars(make_traffic()) {}

bool Game::process_events() {
    for (const SDL_Event& event : take_pending_events()) {
        if (event.type == SDL_QUIT) {
            fail_if_display_lost();
            return true;
        }
        for (const KeyAction& action : key_actions(event)) {
            if (menu_on) {
                handle_menu_key(action);
            } else {
                handle_play_key(action);
            }
        }
    }
    // A quit signal counts as the last event of the batch, where SDL would
    // have queued its quit event.
    return quit_signal_received();
}

// A key held down repeats its key-down events; only the first one acts.
std::vector<KeyAction> Game::key_actions(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        return {{event.key.keysym.sym, true}};
    }
    if (event.type == SDL_KEYUP) {
        return {{event.key.keysym.sym, false}};
    }
    return controllers.translate(event);
}

void Game::handle_menu_key(const KeyAction& action) {
    if (action.pressed && action.key == SDLK_SPACE) {
        start_race();
    }
}

void Game::start_race() {
    race_music.play_looping();
    SDL_ShowCursor(SDL_DISABLE);
    score = 0;
    menu_on = false;
    player.load();
    for (Car& car : cars) {
        car.load_random();
    }
    pause_the_game(RACE_START_PAUSE_SECONDS);
}

void Game::handle_play_key(const KeyAction& action) {
    if (action.pressed) {
        switch (action.key) {
            case SDLK_UP: player.dy -= STEER_STEP; break;
            case SDLK_DOWN: player.dy += STEER_STEP; break;
            case SDLK_LEFT: player.dx -= STEER_STEP; break;
            case SDLK_RIGHT: player.dx += STEER_STEP; break;
            default: break;
        }
    } else {
        switch (action.key) {
            case SDLK_LEFT:
            case SDLK_RIGHT: player.dx = 0; break;
            case SDLK_UP:
            case SDLK_DOWN: player.dy = 0; break;
            default: break;
        }
    }
}

void Game::run_logic(Screen& screen) {
    for (Car& car : cars) {
        if (car.y > SCREEN_HEIGHT) {
            score += POINTS;
            car.load_random();
        }
        if (player.check_crash(car)) {
            crash_into(car, screen);
        }
        for (Car& com : cars) {
            if (&com != &car && car.check_crash(com)) {
                collide(car, com, screen);
            }
        }
    }
}

void Game::crash_into(Car& car, Screen& screen) {
    menu_on = true;
    Music::stop();
    player.crash_sound.play();
    player.draw_crash(screen);
    car.draw_crash(screen);
    pause_the_game(CRASH_PAUSE_SECONDS);
    SDL_ShowCursor(SDL_ENABLE);
}

void Game::collide(Car& car, Car& com, Screen& screen) {
    score += POINTS;
    car.collision_sound.play();
    car.draw_crash(screen);
    car.load_random();
    com.draw_crash(screen);
    com.load_random();
}

void Game::draw_text(Screen& screen, const std::string& text, const Font& font, int x, int y,
                     SDL_Color main_color) {
    const Picture rendered = font.render(text, main_color);
    screen.copy(rendered, x - rendered.width() / 2, y - rendered.height() / 2);
}

void Game::display_menu(Screen& screen) {
    screen.fill(GRAY);
    screen.copy(image_intro, 40, 150);
    const int cx = SCREEN_WIDTH / 2;
    const int cy = SCREEN_HEIGHT / 2;
    draw_text(screen, "Vrumo: Racing Car Game", font_40, cx, cy + 50, BLACK);
    draw_text(screen, "Score: " + std::to_string(score), font_40, cx, cy + 150, WHITE);
    draw_text(screen, "Press Space Key to Start!", font_30, cx, cy + 200, RED);
}

void Game::display_frame(Screen& screen) {
    screen.fill(GRAY);
    for (Lane& lane : lanes) {
        lane.move(SPEED, screen);
    }
    player.draw(screen);
    player.move();
    player.out_of_screen();
    for (Car& car : cars) {
        car.draw(screen);
        car.move();
    }
    draw_text(screen, "Score: " + std::to_string(score), font_30, 80, 20, BLACK);
}

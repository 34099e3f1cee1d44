/*
 * Plays the game's own loading path on whatever files the working directory holds, drawing what
 * loads. A caller takes a slot by index, changes the file at its path and passes the slot's loader
 * on; nothing here catches a failed load, so its exception reaches the caller.
 */
#include "asset_loading.hpp"

#include "car.hpp"
#include "fakes.hpp"
#include "game.hpp"
#include "startup_assets.hpp"

#include <SDL_timer.h>

#include <cctype>

namespace {

// The title screen, a race start, a few race frames.
void play_briefly(Game& game, Screen& screen) {
    FakeSleep no_pauses;
    game.display_menu(screen);
    screen.present();
    // The key must be queued before process_events, which reads it to leave the title screen.
    press(SDLK_SPACE);
    game.process_events();
    for (int frame = 0; frame < 3; ++frame) {
        game.run_logic(screen);
        game.display_frame(screen);
        screen.present();
    }
    SDL_Delay(20);  // the mixer thread reads the music and mixes the sounds meanwhile
}

}  // namespace

void load_through_the_game(Loader loader, Screen& screen) {
    if (loader == Loader::game) {
        Game game;
        play_briefly(game, screen);
    } else {
        Car car;
        car.load_random();
        car.draw(screen);
        car.load();
        car.draw(screen);
    }
}

const std::vector<AssetSlot>& asset_slots() {
    // A slot's position also seeds its damage, so inserting one earlier changes the variants of
    // those after it.
    static const std::vector<AssetSlot> slots = {
        {startup_assets::title_picture, FileKind::png, Reader::picture, Loader::game},
        {startup_assets::race_music, FileKind::wav, Reader::music, Loader::game},
        {startup_assets::font, FileKind::font, Reader::font, Loader::game},
        {startup_assets::crash_picture, FileKind::png, Reader::picture, Loader::game},
        {startup_assets::crash_sound, FileKind::wav, Reader::sound, Loader::game},
        {startup_assets::collision_sound, FileKind::wav, Reader::sound, Loader::game},
        {startup_assets::engine_sound, FileKind::wav, Reader::sound, Loader::game},
        {"assets/car/car_07.png", FileKind::png, Reader::picture, Loader::car_picture},
    };
    return slots;
}

std::string slot_test_name(std::size_t index) {
    // Dropping the seven characters of "assets/" turns "assets/car/car_07.png" into
    // "car_car_07_png".
    std::string name = std::string(asset_slots().at(index).relative).substr(7);
    for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char may hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

/*
 * Loads, places, moves and draws a car. Construction lists the pictures and loads the crash
 * picture and sounds, but leaves width and height at 0; load or load_random must run before the
 * size means anything. Each frame's motion is move, then out_of_screen where the car has to stay
 * in view.
 */
#include "car.hpp"

#include "constants.hpp"
#include "fatal_error.hpp"
#include "random.hpp"
#include "resource_path.hpp"
#include "startup_assets.hpp"

#include <filesystem>
#include <system_error>

namespace {

// Case matters: a name ending in ".PNG" is passed over.
bool ends_with_png(const std::string& name) {
    static const std::string suffix = ".png";
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::vector<std::string> list_car_pictures(const std::string& directory) {
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    std::vector<std::string> paths;
    // The error is tested first, so a failed open or step ends the loop and is thrown below; a
    // partial list is not returned.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (ends_with_png(name)) {
            paths.push_back(directory + "/" + name);
        }
    }
    if (error) {
        throw FatalError("cannot list the car picture directory \"" + directory +
                         "\": " + error.message());
    }
    return paths;
}

Car::Car(int x, int y, int dx, int dy)
    : x(x),
      y(y),
      dx(dx),
      dy(dy),
      image_path_list(list_car_pictures(resource_path(startup_assets::car_directory))),
      crash_image(Picture::load(resource_path(startup_assets::crash_picture))),
      crash_sound(Sound::load(resource_path(startup_assets::crash_sound))),
      collision_sound(Sound::load(resource_path(startup_assets::collision_sound))),
      engine_sound(Sound::load(resource_path(startup_assets::engine_sound))) {}

void Car::load_image() {
    if (image_path_list.empty()) {
        throw FatalError("no car picture: the directory \"" +
                         resource_path(startup_assets::car_directory) +
                         "\" holds no entry whose name ends in \".png\"");
    }
    image_path = random_choice(image_path_list);
    image = Picture::load(image_path);
    width = image.width();
    height = image.height();
}

// load_image comes first, as y needs the new height: a picture 100 pixels high gives y = 700.
void Car::load() {
    load_image();
    x = SCREEN_WIDTH / 2;
    y = SCREEN_HEIGHT - height;
    dx = 0;
    dy = 0;
    engine_sound.play();
}

void Car::load_random() {
    load_image();
    // Leaves random_range an upper limit of at least 1; a width of 479 gives 0 and 1.
    if (width >= SCREEN_WIDTH) {
        throw FatalError("the car picture \"" + image_path + "\" is " + std::to_string(width) +
                         " pixels wide; a traffic car must be narrower than " +
                         std::to_string(SCREEN_WIDTH));
    }
    x = random_range(0, SCREEN_WIDTH - width);
    y = -height;
    dx = 0;
    dy = random_int(4, 9);
}

void Car::move() {
    x += dx;
    y += dy;
}

// Right only straight after move, with dx and dy unchanged. A car from load_random starts at a
// negative y, where this would take back its fall.
void Car::out_of_screen() {
    if (x + width > SCREEN_WIDTH || x < 0) {
        x -= dx;
    }
    if (y + height > SCREEN_HEIGHT || y < 0) {
        y -= dy;
    }
}

// The comparisons are strict, so cars that only touch do not crash: with x = 0 and width 50, a car
// at x = 50 is clear.
bool Car::check_crash(const Car& car) const {
    return x + width > car.x && x < car.x + car.width && y < car.y + car.height &&
           y + height > car.y;
}

void Car::draw(Screen& screen) const { screen.copy(image, x, y); }

void Car::draw_crash(Screen& screen) const {
    // For a car at x = 100 that is 60 wide and a crash picture 100 wide, this gives 100 + 30 - 50
    // = 80.
    const int draw_x = x + width / 2 - crash_image.width() / 2;
    const int draw_y = y + height / 2 - crash_image.height() / 2;
    screen.copy(crash_image, draw_x, draw_y);
    screen.present();
}

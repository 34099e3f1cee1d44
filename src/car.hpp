#pragma once

#include "picture.hpp"
#include "screen.hpp"
#include "sound.hpp"

#include <string>
#include <vector>

// One car on the road, the player's or a traffic car: its place, velocity,
// current picture, the pictures it may wear, and its crash picture and sounds.
// A car is built without a picture or a place; load or load_random gives it both.
class Car {
public:
    explicit Car(int x = 0, int y = 0, int dx = 0, int dy = 0);
    Car(Car&&) = default;
    Car& operator=(Car&&) = default;
    Car(const Car&) = delete;
    Car& operator=(const Car&) = delete;

    // Wears a car picture chosen at random, read afresh from disk.
    void load_image();
    // Places the car as the player car: left edge mid-screen, bottom on the bottom edge, at rest.
    void load();
    // Places the car as a traffic car just above the top edge, falling 4 to 9 pixels a frame.
    void load_random();
    void move();
    // Undoes the last move on each axis on which the car has left the screen.
    void out_of_screen();
    // True when this car and `car` overlap with positive area.
    bool check_crash(const Car& car) const;
    void draw(Screen& screen) const;
    // Draws the crash picture centred on the car and presents the screen at once.
    void draw_crash(Screen& screen) const;

    int x;
    int y;
    int dx;
    int dy;
    std::vector<std::string> image_path_list;
    Picture crash_image;
    Sound crash_sound;
    Sound collision_sound;
    Sound engine_sound;
    Picture image;
    int width = 0;
    int height = 0;

private:
    std::string image_path;  // the file `image` came from
};

// Full paths of the entries of `directory` whose names end in ".png", in
// listing order; files and directories alike.
std::vector<std::string> list_car_pictures(const std::string& directory);

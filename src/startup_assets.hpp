#pragma once

#include <array>

// The files the game reads as it starts, relative to its resource root
// (resource_path): one of them missing, refused or undecodable ends the game
// with the fatal report before the title screen shows. The game names each by
// its role; its tests and docs/building.md take the list from here (the
// end-to-end harness reads this file).
namespace startup_assets {

inline constexpr const char* title_picture = "assets/menu_car.png";
inline constexpr const char* race_music = "assets/race.wav";
inline constexpr const char* font = "assets/NanumGothicCoding-Bold.ttf";
inline constexpr const char* crash_picture = "assets/crash.png";
inline constexpr const char* crash_sound = "assets/crash.wav";
inline constexpr const char* collision_sound = "assets/collision.wav";
inline constexpr const char* engine_sound = "assets/engine.wav";
// The cars: every entry in it whose name ends in ".png", one picked for each
// car as a race starts.
inline constexpr const char* car_directory = "assets/car";

// Every start-up file, in the order the game reads them.
inline constexpr std::array<const char*, 7> files = {
    title_picture, race_music, font, crash_picture, crash_sound, collision_sound, engine_sound,
};

}  // namespace startup_assets

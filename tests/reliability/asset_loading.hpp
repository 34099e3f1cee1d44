#pragma once

#include "damaged_files.hpp"
#include "screen.hpp"

#include <cstddef>
#include <string>
#include <vector>

// Who reads an asset file: constructing the Game, or a car's placement at a
// race start.
enum class Loader { game, car_picture };

// Loads the assets of the current working directory the way the game does
// (the Game, or a Car placed as traffic and as the player car) and plays a
// little with what loaded, so that whatever it holds is used.
void load_through_the_game(Loader loader, Screen& screen);

// Every slot the game reads a file from, with what kind of file it is and
// who reads it.
struct AssetSlot {
    const char* relative;
    FileKind kind;
    Reader reader;
    Loader loader;
};

const std::vector<AssetSlot>& asset_slots();

// A test name for the slot at `index`: its path under assets/, in letters,
// digits and underscores.
std::string slot_test_name(std::size_t index);

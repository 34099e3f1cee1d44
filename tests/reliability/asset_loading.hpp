#pragma once

#include "screen.hpp"

// Who reads an asset file: constructing the Game, or a car's placement at a
// race start.
enum class Loader { game, car_picture };

// Loads the assets of the current working directory the way the game does
// (the Game, or a Car placed as traffic and as the player car) and plays a
// little with what loaded, so that whatever it holds is used.
void load_through_the_game(Loader loader, Screen& screen);

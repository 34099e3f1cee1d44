#pragma once

#include <string>

// Shows the report of the failure that ends the game to the player: on
// stderr, and in a message box when a display is there to show one.
void report_fatal(const std::string& message);

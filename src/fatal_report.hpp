#pragma once

#include <string>

// Shows the report of the failure that ends the game to the player: on
// stderr, and in a message box when a display is there to show one. The
// sound and the game controllers stop first: a failing game needs neither, and
// the box is shown from a fork of this process, which may call SDL and Xlib
// only where no other thread was running.
void report_fatal(const std::string& message);

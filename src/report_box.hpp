#pragma once

#include <functional>
#include <string>

// How the fatal report's box is shown on each platform (report_box_<platform>.cpp,
// chosen by CMake).

// Runs `show`, which shows the report in a box and returns once the player
// has closed it, in such a way that a quit signal (quit_signals.hpp) ends the
// wait at once and takes the box with it.
void wait_for_report_box(const std::function<void()>& show);

// Shows the fatal report in a box of the desktop's own where SDL could not
// show its message box. True when the box was shown and closed by the player.
bool show_report_in_desktop_box(const std::string& title, const std::string& report);

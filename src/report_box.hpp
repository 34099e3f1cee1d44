#pragma once

#include <string>

// Shows the fatal report in a box of the desktop's own where SDL could not
// show its message box (report_box_<platform>.cpp, chosen by CMake). True
// when the box was shown and closed by the player.
bool show_report_in_desktop_box(const std::string& title, const std::string& report);

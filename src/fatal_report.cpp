#include "fatal_report.hpp"

#include "constants.hpp"
#include "display.hpp"
#include "error_console.hpp"
#include "fatal_error.hpp"
#include "media.hpp"
#include "report_box.hpp"

#include <SDL.h>

#include <iostream>

namespace {

bool video_shows_windows() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !video_shows_no_window() &&
           !display_connection_lost();
}

// Where video did not start, a display may still be there: SDL 3 refuses a
// display of 256 colours at start, and its message box can still be drawn.
bool display_may_be_there() {
    return video_shows_windows() ||
           (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !windowless_video_requested());
}

void show_report_box(const std::string& message) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, GAME_TITLE, message.c_str(), nullptr) == 0) {
        return;
    }
    const std::string box_error = sdl_error_text();
    if (!show_report_in_desktop_box(GAME_TITLE, message) && video_shows_windows()) {
        // Without this line a player whose box cannot be drawn (on X11, when the
        // core fonts are missing) would never learn why nothing showed up. Where
        // no display could be reached at all, the report says so already.
        std::cerr << "Racing Car Game: the message box with this report could not be shown: "
                  << box_error << std::endl;
    }
}

}  // namespace

void report_fatal(const std::string& message) {
    connect_stderr_to_console();
    std::cerr << "Racing Car Game: " << message << std::endl;
    stop_sound_and_controllers();  // the box's process then runs this thread alone
    if (display_may_be_there()) {
        wait_for_report_box([&message] { show_report_box(message); });
    }
}

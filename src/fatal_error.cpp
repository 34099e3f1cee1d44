#include "fatal_error.hpp"

#include "constants.hpp"
#include "display.hpp"
#include "error_console.hpp"
#include "media.hpp"
#include "report_box.hpp"

#include <SDL.h>

#include <iostream>

namespace {

std::string sdl_error_text() {
    const char* text = SDL_GetError();
    return (text && *text) ? text : "no further details";
}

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

}  // namespace

void fail_sdl(const std::string& what) {
    throw FatalError(what + ": " + sdl_error_text());
}

void fail_file(const std::string& what, const std::string& path) {
    fail_file(what, path, sdl_error_text());
}

void fail_file(const std::string& what, const std::string& path, const std::string& reason) {
    throw FatalError(what + " \"" + path + "\": " + reason);
}

namespace {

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
    if (display_may_be_there()) {
        wait_for_report_box([&message] { show_report_box(message); });
    }
}

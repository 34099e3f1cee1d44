#include "fatal_error.hpp"

#include "error_console.hpp"

#include <SDL.h>

#include <cstring>
#include <iostream>

namespace {

std::string sdl_error_text() {
    const char* text = SDL_GetError();
    return (text && *text) ? text : "no further details";
}

// A display is there when video runs on a driver that shows windows to someone.
bool display_is_there() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace

void fail_sdl(const std::string& what) { throw FatalError(what + ": " + sdl_error_text()); }

void fail_file(const std::string& what, const std::string& path) {
    fail_file(what, path, sdl_error_text());
}

void fail_file(const std::string& what, const std::string& path, const std::string& reason) {
    throw FatalError(what + " \"" + path + "\": " + reason);
}

void report_fatal(const std::string& message) {
    connect_stderr_to_console();
    std::cerr << "Racing Car Game: " << message << std::endl;
    if (display_is_there() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Racing Car Game", message.c_str(),
                                 nullptr) != 0) {
        // Without this line a player whose box cannot be drawn (on X11, when the
        // core fonts are missing) would never learn why nothing showed up.
        std::cerr << "Racing Car Game: the message box with this report could not be shown: "
                  << sdl_error_text() << std::endl;
    }
}

/*
 * Builds failure messages and throws them as FatalError, with SDL's last error as the default
 * reason.
 */
#include "fatal_error.hpp"

#include <SDL_error.h>

std::string sdl_error_text() {
    const char* text = SDL_GetError();
    // With no error set, SDL_GetError returns an empty string.
    return (text && *text) ? text : "no further details";
}

void fail_sdl(const std::string& what) {
    throw FatalError(what + ": " + sdl_error_text());
}

void fail_file(const std::string& what, const std::string& path) {
    fail_file(what, path, sdl_error_text());
}

void fail_file(const std::string& what, const std::string& path, const std::string& reason) {
    throw FatalError(what + " \"" + path + "\": " + reason);
}

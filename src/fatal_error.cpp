#include "fatal_error.hpp"

#include <SDL.h>

#include <iostream>

namespace {

std::string sdl_error_text() {
    const char* text = SDL_GetError();
    return (text && *text) ? text : "no further details";
}

}  // namespace

void fail_sdl(const std::string& what) { throw FatalError(what + ": " + sdl_error_text()); }

void fail_file(const std::string& what, const std::string& path) {
    throw FatalError(what + " \"" + path + "\": " + sdl_error_text());
}

void report_fatal(const std::string& message) {
    std::cerr << "Racing Car Game: " << message << std::endl;
    // Fails quietly where there is no display (dummy or no video driver).
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Racing Car Game", message.c_str(), nullptr);
    }
}

#pragma once

#include "picture.hpp"
#include "sdl_deleter.hpp"

#include <SDL_ttf.h>

#include <string>

// A TrueType face opened at one point size. Movable, never copied.
class Font {
public:
    static Font open(const std::string& path, int point_size);

    // The text rendered anti-aliased in `color` on a transparent background.
    Picture render(const std::string& text, SDL_Color color) const;

private:
    Font(TTF_Font* font, const std::string& path) : font_(font), path_(path) {}

    SdlPtr<TTF_Font, TTF_CloseFont> font_;
    std::string path_;  // named when a damaged face opens but cannot render
};

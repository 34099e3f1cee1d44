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
    explicit Font(TTF_Font* font) : font_(font) {}

    SdlPtr<TTF_Font, TTF_CloseFont> font_;
};

#pragma once

#include "picture.hpp"
#include "sdl_deleter.hpp"

#include <SDL_ttf.h>

#include <memory>
#include <string>

// A TrueType face opened at one point size. Movable, never copied.
class Font {
public:
    static Font open(const std::string& path, int point_size);
    Font(Font&&) = default;
    // Not assignable: a face must go before the bytes it reads its glyphs from.
    Font& operator=(Font&&) = delete;

    // The text rendered anti-aliased in `color` on a transparent background.
    Picture render(const std::string& text, SDL_Color color) const;

private:
    Font(std::unique_ptr<const std::string> bytes, TTF_Font* font, const std::string& path);

    std::unique_ptr<const std::string> bytes_;  // the file; outlives font_, which reads it
    SdlPtr<TTF_Font, TTF_CloseFont> font_;
    std::string path_;  // named when a damaged face opens but cannot render
};

#include "font.hpp"

#include "fatal_error.hpp"

Font Font::open(const std::string& path, int point_size) {
    Font font{TTF_OpenFont(path.c_str(), point_size), path};
    if (!font.font_) {
        fail_file("cannot open the font at " + std::to_string(point_size) + " points", path);
    }
    return font;
}

Picture Font::render(const std::string& text, SDL_Color color) const {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_.get(), text.c_str(), color);
    if (!rendered) {
        fail_file("cannot render the text \"" + text + "\" with the font", path_);
    }
    return Picture::adopt(rendered);
}

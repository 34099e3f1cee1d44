#include "font.hpp"

#include "asset_kind.hpp"
#include "fatal_error.hpp"

#include <utility>

namespace {

// A font file with every glyph of every script is some tens of megabytes.
constexpr std::uint64_t FONT_FILE_MOST_BYTES = 64ull << 20;
// Far more than the screen (480 by 800) shows of a line of text. A damaged
// face can claim glyphs of any size, and the text is drawn into a picture of
// the size they add up to.
constexpr int TEXT_MOST_SIDE = 2048;

}  // namespace

Font::Font(std::unique_ptr<const std::string> bytes, TTF_Font* font, const std::string& path)
    : bytes_(std::move(bytes)), font_(font), path_(path) {}

Font Font::open(const std::string& path, int point_size) {
    const AssetKind font{"cannot open the font at " + std::to_string(point_size) + " points",
                         FONT_FILE_MOST_BYTES, nullptr};
    // FreeType reads the glyphs from these bytes whenever it renders, so the
    // Font keeps them.
    auto bytes = std::make_unique<const std::string>(read_checked_asset(path, font));
    TTF_Font* opened = decode_asset(*bytes, font, path, [point_size](SDL_RWops* memory) {
        return TTF_OpenFontRW(memory, 1, point_size);
    });
    return Font{std::move(bytes), opened, path};
}

Picture Font::render(const std::string& text, SDL_Color color) const {
    const std::string what = "cannot render the text \"" + text + "\" with the font";
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font_.get(), text.c_str(), &width, &height) != 0) {
        fail_file(what, path_);
    }
    if (width > TEXT_MOST_SIDE || height > TEXT_MOST_SIDE) {
        fail_file(what, path_,
                  "it would be " + std::to_string(width) + " by " + std::to_string(height) +
                      " pixels, more than the " + std::to_string(TEXT_MOST_SIDE) +
                      " on a side that the game draws");
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_.get(), text.c_str(), color);
    if (!rendered) {
        fail_file(what, path_);
    }
    return Picture::adopt(rendered);
}

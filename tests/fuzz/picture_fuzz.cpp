// The picture loader, as the game loads its title picture, its crash burst
// and every car picture, and then draws the picture once onto a screen-sized
// surface as the game draws it.
#include "constants.hpp"
#include "fatal_error.hpp"
#include "fuzz_session.hpp"
#include "picture.hpp"
#include "sdl_deleter.hpp"

#include <SDL_surface.h>

#include <cstdio>
#include <cstdlib>

namespace {

void draw_on_a_screen(const Picture& picture) {
    static const SdlPtr<SDL_Surface, SDL_FreeSurface> screen(SDL_CreateRGBSurfaceWithFormat(
        0, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888));
    if (picture.empty() || picture.surface()->format->format != SDL_PIXELFORMAT_ARGB8888) {
        std::fputs("a loaded picture is empty or not in the screen's format\n", stderr);
        std::abort();
    }
    SDL_Rect centred{(SCREEN_WIDTH - picture.width()) / 2, (SCREEN_HEIGHT - picture.height()) / 2,
                     picture.width(), picture.height()};
    SDL_BlitSurface(picture.surface(), nullptr, screen.get(), &centred);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzSession session(FuzzAudio::idle);
    const std::string path = session.write_input(data, size, "menu_car.png");
    try {
        draw_on_a_screen(Picture::load(path));
    } catch (const FatalError&) {
        // the game's own report of a file it refuses: the expected outcome
    }
    return 0;
}

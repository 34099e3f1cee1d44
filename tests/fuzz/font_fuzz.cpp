// The font loader, as the game opens its font, and one render of the race
// score with it.
#include "constants.hpp"
#include "fatal_error.hpp"
#include "font.hpp"
#include "fuzz_session.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzSession session(FuzzAudio::idle);
    const std::string path = session.write_input(data, size, "NanumGothicCoding-Bold.ttf");
    try {
        const Font font = Font::open(path, 30);
        font.render("Score: 120", BLACK);
    } catch (const FatalError&) {
        // the game's own report of a file it refuses: the expected outcome
    }
    return 0;
}

// The sound-effect loader, as each car loads its crash, collision and engine
// sounds.
#include "fatal_error.hpp"
#include "fuzz_session.hpp"
#include "sound.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzSession session(FuzzAudio::idle);
    const std::string path = session.write_input(data, size, "engine.wav");
    try {
        Sound::load(path);
    } catch (const FatalError&) {
        // the game's own report of a file it refuses: the expected outcome
    }
    return 0;
}

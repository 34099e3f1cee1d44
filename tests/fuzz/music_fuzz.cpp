// The music loader, as the game loads its race music, and the start of the
// track as a race starts it: the mixer reads the file while it mixes, so each
// input plays until the mixer has mixed a buffer of it.
#include "fatal_error.hpp"
#include "fuzz_session.hpp"
#include "music.hpp"

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<long> buffers_mixed{0};

void count_buffer(void*, Uint8*, int) {
    ++buffers_mixed;
}

const FuzzSession& start_session() {
    static const FuzzSession session(FuzzAudio::mixing);
    if (!audio_is_open()) {
        std::fprintf(stderr, "no audio device for the music: %s\n", audio_open_error().c_str());
        std::abort();
    }
    Mix_SetPostMix(count_buffer, nullptr);
    return session;
}

// The buffer being mixed when the track started may have begun before it, so
// one more is waited for.
void wait_for_a_mixed_buffer() {
    const long started = buffers_mixed;
    while (buffers_mixed < started + 2) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzSession& session = start_session();
    const std::string path = session.write_input(data, size, "race.wav");
    try {
        const Music music = Music::load(path);
        music.play_looping();
        wait_for_a_mixed_buffer();
        Music::stop();
    } catch (const FatalError&) {
        // the game's own report of a file it refuses: the expected outcome
    }
    return 0;
}

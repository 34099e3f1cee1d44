#include "sleep_platform.hpp"

#include <emscripten.h>

// The browser runs the page's events, drawing and sound callbacks on the same
// thread as the game: a blocking sleep would freeze the tab. emscripten_sleep
// unwinds the game's stack (the build uses ASYNCIFY), lets the browser run for
// the time asked and then resumes the game where it stopped, so the game
// still sees a sleep that blocks it.
void sleep_on_platform(std::chrono::milliseconds duration) {
    emscripten_sleep(static_cast<unsigned>(duration.count()));
}

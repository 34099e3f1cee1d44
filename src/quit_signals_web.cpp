// Built for the browser (Emscripten).
#include "quit_signals.hpp"

// A page gets no signals: closing its tab simply ends it.
void catch_quit_signals() {}

bool quit_signal_received() { return false; }

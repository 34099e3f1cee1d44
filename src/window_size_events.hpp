#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

// Notes every size event SDL sends for one window, as it arrives, whoever
// takes the event from the queue afterwards (the game's event loop, or the
// pumping through a pause). SDL drops the window's surface at each of them,
// even where the window has come back to the size it had by the time the
// game looks: the size alone cannot tell that the surface has gone.
class WindowSizeEvents {
public:
    explicit WindowSizeEvents(SDL_Window* window);
    ~WindowSizeEvents();
    WindowSizeEvents(const WindowSizeEvents&) = delete;
    WindowSizeEvents& operator=(const WindowSizeEvents&) = delete;

    // Whether a size event has come since the last time this was asked.
    bool came_since_last_asked();

private:
    static int note(void* watch, SDL_Event* event);

    Uint32 window_id_;
    bool seen_ = false;
};

/*
 * Registers a static callback with SDL under the object's own address and removes it with the same
 * pair, so the object must stay at one address while it lives.
 */
#include "window_size_events.hpp"

WindowSizeEvents::WindowSizeEvents(SDL_Window* window) : window_id_(SDL_GetWindowID(window)) {
    SDL_AddEventWatch(note, this);
}

WindowSizeEvents::~WindowSizeEvents() {
    SDL_DelEventWatch(note, this);
}

bool WindowSizeEvents::came_since_last_asked() {
    const bool seen = seen_;
    // Several size events between two calls give a single true.
    seen_ = false;
    return seen;
}

int WindowSizeEvents::note(void* watch, SDL_Event* event) {
    auto* self = static_cast<WindowSizeEvents*>(watch);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        event->window.windowID == self->window_id_) {
        self->seen_ = true;
    }
    return 0;  // an event watch's answer is ignored
}

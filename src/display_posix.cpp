#include "display.hpp"

#include "fatal_error.hpp"

#include <SDL.h>
// SDL declares the X11 part of its window information only where its build
// configuration names the X11 driver; the game reads that part only when SDL
// says, at run time, that X11 is the driver in use.
#ifndef SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_X11 1
#endif
#include <SDL_syswm.h>
#include <X11/Xlibint.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

// X11 reports no scale factor of its own: SDL's DPI there comes from the
// screen's claimed physical size, which says nothing of how big the desktop
// draws things.
void declare_dpi_awareness() {}

bool game_sizes_its_window() {
    return true;
}

double display_scale_factor(int) {
    return 1.0;
}

void deliver_presented_picture() {}

namespace {

bool connection_lost = false;
pid_t guarded_process = 0;

// Xlib calls this when the connection to the X server breaks, and ends the
// process itself as soon as it returns: it may not return, nor throw through
// Xlib (which would leave the connection's state half changed for SDL to
// trip over while it shuts down). So the report goes out here, by the same
// report_fatal as every other failure, and the game exits with status 1.
extern "C" int report_lost_connection(Display* display) {
    if (getpid() != guarded_process) {
        _exit(1);  // a child showing the failure box: the game itself reports the failure
    }
    connection_lost = true;
    report_fatal(std::string("the connection to the display was lost (the X server ") +
                 DisplayString(display) + " closed it or went away)");
    std::exit(1);
}

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
WireToEvent focus_in_to_event = nullptr;
WireToEvent focus_out_to_event = nullptr;

// The X server marks an event that another client sent with XSendEvent; a
// real change of focus never carries that mark. SDL answers each FocusIn
// and FocusOut with a round trip to the server, so a few thousand forged
// ones a second leave it pumping events for ever, with no frame drawn and
// no quit request honoured, while Xlib's queue grows without bound. False
// drops the event before it reaches the queue.
bool forged(const xEvent* wire) {
    return (wire->u.u.type & 0x80) != 0;
}

extern "C" Bool take_focus_in(Display* display, XEvent* event, xEvent* wire) {
    return forged(wire) ? False : focus_in_to_event(display, event, wire);
}

extern "C" Bool take_focus_out(Display* display, XEvent* event, xEvent* wire) {
    return forged(wire) ? False : focus_out_to_event(display, event, wire);
}

void drop_forged(Display* display, int type, WireToEvent take, WireToEvent& original) {
    const WireToEvent before = XESetWireToEvent(display, type, take);
    if (before != take) {
        original = before;
    }
}

bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void guard_display_connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_info(window, info)) {
        return;
    }
    guarded_process = getpid();
    XSetIOErrorHandler(report_lost_connection);
    Display* display = info.info.x11.display;
    drop_forged(display, FocusIn, take_focus_in, focus_in_to_event);
    drop_forged(display, FocusOut, take_focus_out, focus_out_to_event);
}

bool display_connection_lost() {
    return connection_lost;
}

// Where XRandR describes the outputs of several X screens, SDL 2 numbers
// them all in one space in which every screen starts at (0, 0), and so puts
// every window on the first screen whichever one DISPLAY names. Without XRandR
// SDL describes only DISPLAY's screen, as one display of that screen's size.
bool on_the_named_screen(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_info(window, info)) {
        return true;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) ||
        XScreenNumberOfScreen(attributes.screen) == DefaultScreen(display)) {
        return true;
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    return false;
}

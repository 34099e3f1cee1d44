// Built for every POSIX system; mostly X11 code, which acts only where SDL's video is X11.
#include "display.hpp"

#include "display_dpi.hpp"
#include "fatal_error.hpp"
#include "fatal_report.hpp"
#include "wayland_session.hpp"
#include "x_resources.hpp"

#include <SDL.h>
// SDL declares the X11 part of its window information only where its build
// configuration names the X11 driver; the game reads that part only when SDL
// says, at run time, that X11 is the driver in use.
#ifndef SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_X11 1
#endif
#include <SDL_syswm.h>
#include <X11/Xlibint.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

Uint32 picture_pixel_format() {
    return SDL_PIXELFORMAT_ARGB8888;
}

// X11 scales no window's pixels: every program draws at the size it picks.
void declare_dpi_awareness() {}

bool game_sizes_its_window() {
    return true;
}

int present_window_surface(SDL_Window* window, SDL_Surface*, const std::vector<SDL_Rect>&) {
    return SDL_UpdateWindowSurface(window);
}

Uint32 opaque_fill_value(const SDL_PixelFormat&, Uint32 mapped) {
    return mapped;
}

void make_blended_area_opaque(SDL_Surface&, const SDL_Rect&) {}

void deliver_presented_picture() {}

namespace {

struct LibraryCloser {
    void operator()(void* library) const { dlclose(library); }
};

// The game calls Xlib through the copy that SDL's X11 driver has loaded and
// links to no X library of its own: a game with SDL built in (the .run) then
// needs nothing beyond the C library, and starts where there is no X at all.
// Asked for only once SDL has said that X11 is the driver in use.
class Xlib {
public:
    static const Xlib& loaded() {
        static const Xlib functions;
        return functions;
    }
    bool usable() const {
        return set_io_error_handler && set_wire_to_event && get_window_attributes &&
               screen_number_of_screen;
    }

    decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
    decltype(&XESetWireToEvent) set_wire_to_event = nullptr;
    decltype(&XGetWindowAttributes) get_window_attributes = nullptr;
    decltype(&XScreenNumberOfScreen) screen_number_of_screen = nullptr;
    decltype(&XResourceManagerString) resource_manager_string = nullptr;

private:
    Xlib() : library_(dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
        if (library_) {
            find(set_io_error_handler, "XSetIOErrorHandler");
            find(set_wire_to_event, "XESetWireToEvent");
            find(get_window_attributes, "XGetWindowAttributes");
            find(screen_number_of_screen, "XScreenNumberOfScreen");
            find(resource_manager_string, "XResourceManagerString");
        }
    }
    template <typename Function>
    void find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(library_.get(), name));
    }

    std::unique_ptr<void, LibraryCloser> library_;
};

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
    const WireToEvent before = Xlib::loaded().set_wire_to_event(display, type, take);
    if (before != take) {
        original = before;
    }
}

bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
           Xlib::loaded().usable();
}

}  // namespace

// A scaled X desktop tells every program the DPI to draw at in the X
// resources it sets on the display (Xft.dpi, 96 at 100 %), read by Xlib as
// the connection opens: it is not SDL's DPI there, which comes from the
// screen's claimed physical size and says nothing of how big the desktop
// draws things. The same for every screen of the display. On Wayland, the
// output's scale where SDL sizes windows in its pixels.
double display_scale_factor(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11_info(window, info)) {
        return window ? wayland_pixel_scale(SDL_GetWindowDisplayIndex(window)) : 1.0;
    }
    if (!Xlib::loaded().resource_manager_string) {
        return 1.0;
    }
    const char* resources = Xlib::loaded().resource_manager_string(info.info.x11.display);
    const std::optional<double> dpi = resources ? xft_dpi(resources) : std::nullopt;
    return dpi ? *dpi / UNSCALED_DPI : 1.0;
}

void guard_display_connection(SDL_Window* window) {
    watch_wayland_connection(window);
    SDL_SysWMinfo info;
    if (!x11_info(window, info)) {
        return;
    }
    guarded_process = getpid();
    Xlib::loaded().set_io_error_handler(report_lost_connection);
    Display* display = info.info.x11.display;
    drop_forged(display, FocusIn, take_focus_in, focus_in_to_event);
    drop_forged(display, FocusOut, take_focus_out, focus_out_to_event);
}

bool display_connection_lost() {
    return connection_lost || wayland_connection_lost();
}

void fail_if_display_lost() {
    if (wayland_connection_lost()) {
        throw FatalError(wayland_connection_lost_report());
    }
}

std::optional<std::string> keep_sdl_off_unusable_displays() {
    return keep_sdl_off_a_seatless_compositor();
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
    const Xlib& xlib = Xlib::loaded();
    if (!xlib.get_window_attributes(display, info.info.x11.window, &attributes) ||
        xlib.screen_number_of_screen(attributes.screen) == DefaultScreen(display)) {
        return true;
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    return false;
}

bool usable_area_of(int display_index, SDL_Rect& usable) {
    if (SDL_GetDisplayUsableBounds(display_index, &usable) != 0) {
        return false;
    }
    usable = without_wayland_panels(display_index, usable);
    return true;
}

bool placed_by_its_opening_size() {
    return on_a_whole_wayland_output(0);
}

double pixels_per_point(int display_index) {
    return wayland_pixel_scale(display_index);
}

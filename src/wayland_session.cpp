#include "wayland_session.hpp"

#include "display_dpi.hpp"
#include "window_fit.hpp"

#include <SDL_hints.h>
#include <SDL_stdinc.h>
// SDL declares the Wayland part of its window information only where its
// build configuration names the Wayland driver; the game reads that part
// only when SDL says, at run time, that Wayland is the driver in use.
#ifndef SDL_VIDEO_DRIVER_WAYLAND
#define SDL_VIDEO_DRIVER_WAYLAND 1
#endif
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

// libwayland-client's own types, which the game only passes back to it.
struct wl_display;
struct wl_proxy;
struct wl_interface;

namespace {

constexpr const char* WAYLAND_CLIENT_LIBRARY = "libwayland-client.so.0";
// wl_display's request that creates the registry of the compositor's globals.
constexpr std::uint32_t GET_REGISTRY = 1;

struct LibraryCloser {
    void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

template <typename Function>
Function find(void* library, const char* name) {
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// The calls of libwayland-client that ask a compositor for its globals, from
// a copy loaded for the question alone.
class WaylandClient {
public:
    WaylandClient() : library_(dlopen(WAYLAND_CLIENT_LIBRARY, RTLD_LAZY | RTLD_LOCAL)) {
        void* library = library_.get();
        connect = find<decltype(connect)>(library, "wl_display_connect");
        disconnect = find<decltype(disconnect)>(library, "wl_display_disconnect");
        roundtrip = find<decltype(roundtrip)>(library, "wl_display_roundtrip");
        marshal_constructor =
            find<decltype(marshal_constructor)>(library, "wl_proxy_marshal_constructor");
        add_listener = find<decltype(add_listener)>(library, "wl_proxy_add_listener");
        destroy = find<decltype(destroy)>(library, "wl_proxy_destroy");
        registry_interface = find<const wl_interface*>(library, "wl_registry_interface");
    }
    bool usable() const {
        return connect && disconnect && roundtrip && marshal_constructor && add_listener &&
               destroy && registry_interface;
    }

    wl_display* (*connect)(const char*) = nullptr;
    void (*disconnect)(wl_display*) = nullptr;
    int (*roundtrip)(wl_display*) = nullptr;
    wl_proxy* (*marshal_constructor)(wl_proxy*, std::uint32_t, const wl_interface*, ...) = nullptr;
    int (*add_listener)(wl_proxy*, void (**)(void), void*) = nullptr;
    void (*destroy)(wl_proxy*) = nullptr;
    const wl_interface* registry_interface = nullptr;

private:
    Library library_;
};

// wl_registry's events, in the order the protocol numbers them.
struct RegistryListener {
    void (*global)(void* data, wl_proxy* registry, std::uint32_t name, const char* interface,
                   std::uint32_t version);
    void (*global_remove)(void* data, wl_proxy* registry, std::uint32_t name);
};

extern "C" void note_global(void* data, wl_proxy*, std::uint32_t, const char* interface,
                            std::uint32_t) {
    if (std::strcmp(interface, "wl_seat") == 0) {
        *static_cast<bool*>(data) = true;
    }
}

extern "C" void ignore_global_removal(void*, wl_proxy*, std::uint32_t) {}

RegistryListener seat_finder{note_global, ignore_global_removal};

enum class Seat { none, present, unknown };

// Where libwayland-client would look for a compositor: WAYLAND_DISPLAY as a
// path, or a socket in XDG_RUNTIME_DIR. Without either it cannot connect, and
// would say so on stderr at every start of an X11 session.
bool compositor_reachable() {
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime_dir = SDL_getenv("XDG_RUNTIME_DIR");
    return (display && display[0] == '/') || (runtime_dir && *runtime_dir);
}

// Asks the compositor that SDL would connect to (WAYLAND_DISPLAY, as
// libwayland-client reads it) for its globals: every one comes before the
// answer to the round trip that follows the request.
Seat compositor_seat() {
    if (!compositor_reachable()) {
        return Seat::unknown;
    }
    const WaylandClient client;
    if (!client.usable()) {
        return Seat::unknown;
    }
    const auto disconnect = [&client](wl_display* display) { client.disconnect(display); };
    std::unique_ptr<wl_display, decltype(disconnect)> display(client.connect(nullptr), disconnect);
    if (!display) {
        return Seat::unknown;  // no compositor there: SDL's driver fails cleanly too
    }
    const auto destroy = [&client](wl_proxy* proxy) { client.destroy(proxy); };
    std::unique_ptr<wl_proxy, decltype(destroy)> registry(
        client.marshal_constructor(reinterpret_cast<wl_proxy*>(display.get()), GET_REGISTRY,
                                   client.registry_interface, nullptr),
        destroy);
    bool seat = false;
    if (!registry ||
        client.add_listener(registry.get(), reinterpret_cast<void (**)(void)>(&seat_finder),
                            &seat) != 0 ||
        client.roundtrip(display.get()) < 0) {
        return Seat::unknown;
    }
    return seat ? Seat::present : Seat::none;
}

// SDL_VIDEODRIVER (or its hint) may name one driver or a list of them.
bool sdl_may_pick_wayland() {
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !requested || !*requested || SDL_strcasestr(requested, "wayland") != nullptr;
}

// What a panel and a title bar on Wayland take of the output's height,
// beyond the frame that the fit allows for everywhere.
constexpr int PANELS_AND_TITLE_BAR = 64;

// XWayland names each output it shows the X clients "XWAYLAND<n>", which SDL's
// X11 driver gives as the display's name (with the size in inches after it).
constexpr const char XWAYLAND_OUTPUT[] = "XWAYLAND";

bool on_an_xwayland_output(int display_index) {
    const char* name = SDL_GetDisplayName(display_index);
    return name && std::strncmp(name, XWAYLAND_OUTPUT, sizeof XWAYLAND_OUTPUT - 1) == 0;
}

wl_display* watched_display = nullptr;

int (*display_error_of())(wl_display*) {
    static const Library sdl_copy(dlopen(WAYLAND_CLIENT_LIBRARY, RTLD_LAZY | RTLD_NOLOAD));
    static const auto get_error =
        find<int (*)(wl_display*)>(sdl_copy.get(), "wl_display_get_error");
    return get_error;
}

}  // namespace

std::optional<std::string> keep_sdl_off_a_seatless_compositor() {
    if (!sdl_may_pick_wayland() || compositor_seat() != Seat::none) {
        return std::nullopt;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // A failure box goes where the window would, never onto that compositor,
    // where nobody could answer it and the game would wait for it for ever:
    // SDL's box and zenity's, which SDL and the game start there, are GTK's.
    SDL_setenv("GDK_BACKEND", "x11", 1);
    return "the Wayland compositor offers no seat (no keyboard, no pointer), which SDL's "
           "Wayland driver cannot start without";
}

void watch_wayland_connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND &&
        display_error_of()) {
        watched_display = info.info.wl.display;
    }
}

bool wayland_connection_lost() {
    return watched_display && display_error_of()(watched_display) != 0;
}

std::string wayland_connection_lost_report() {
    const int error = watched_display ? display_error_of()(watched_display) : 0;
    return std::string(
               "the connection to the display was lost (the Wayland compositor closed "
               "it or went away: ") +
           std::strerror(error) + ")";
}

// SDL 3's hint, which SDL 2 never knew: read through SDL 2's hints, which
// sdl2-compat hands on to SDL 3's.
constexpr const char SCALE_TO_DISPLAY_HINT[] = "SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY";

// sdl2-compat gives an output's scale as its DPI, 96 at 100 %.
double wayland_pixel_scale(int display_index) {
    if (!on_wayland() || !SDL_GetHintBoolean(SCALE_TO_DISPLAY_HINT, SDL_FALSE)) {
        return 1.0;
    }
    return sdl_dpi_scale(display_index);
}

SDL_Rect without_wayland_panels(int display_index, const SDL_Rect& usable) {
    if (!on_a_whole_wayland_output(display_index)) {
        return usable;
    }
    // Through XWayland, SDL tells a frame of nothing where the window manager
    // says none (weston's draws a title bar all the same): room is left for
    // the frame that the fit assumes where it cannot tell one, too. The
    // window opens at the size fitted with that frame assumed, then grows by
    // it downwards from where the compositor centred it.
    const int untold_frame = on_wayland() ? 0 : ASSUMED_FRAME.top + ASSUMED_FRAME.bottom;
    const int room = static_cast<int>(
        std::lround((PANELS_AND_TITLE_BAR + untold_frame) * wayland_pixel_scale(display_index)));
    return {usable.x, usable.y + room / 2, usable.w, std::max(0, usable.h - room)};
}

bool on_a_whole_wayland_output(int display_index) {
    if (on_wayland()) {
        return true;
    }
    SDL_Rect bounds;
    SDL_Rect usable;
    return on_an_xwayland_output(display_index) &&
           SDL_GetDisplayBounds(display_index, &bounds) == 0 &&
           SDL_GetDisplayUsableBounds(display_index, &usable) == 0 &&
           SDL_RectEquals(&bounds, &usable);
}

bool on_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "wayland") == 0;
}

#pragma once

// Has SDL take the display's events, over a connection that still holds:
// where a connection to a Wayland compositor broke outside SDL's event pump
// (read while a present waited for the compositor), with events for SDL
// still queued, the pump never returns (libdecor's dispatch, which it calls
// first, loops for ever on events it can no longer dispatch), so a lost
// connection is the fatal report before it.
void pump_display_events();

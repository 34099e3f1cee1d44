#!/usr/bin/env python3
"""A dock along the bottom of the screen, as a desktop's panel or taskbar is: a window of type
_NET_WM_WINDOW_TYPE_DOCK that reserves its height (_NET_WM_STRUT_PARTIAL), so that the window
manager leaves that strip out of the work area. Runs until it is stopped.

Usage: dock.py HEIGHT   (on the X display named by DISPLAY; prints "ready" once mapped)
"""

import sys

from Xlib import X, Xatom, Xutil, display

# A dark blue, so that the dock stands out on screenshots from the black of an empty screen.
DOCK_COLOUR = 0x203050


def main():
    height = int(sys.argv[1])
    screen_display = display.Display()
    screen = screen_display.screen()
    width, screen_height = screen.width_in_pixels, screen.height_in_pixels
    window = screen.root.create_window(0, screen_height - height, width, height, 0,
                                       screen.root_depth, X.InputOutput, X.CopyFromParent,
                                       background_pixel=DOCK_COLOUR)
    # Its place as asked for: a window manager otherwise places a new window where it likes.
    window.set_wm_normal_hints(flags=Xutil.PPosition | Xutil.USPosition | Xutil.PSize, x=0,
                               y=screen_height - height, width=width, height=height)
    atom = screen_display.intern_atom
    window.change_property(atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM, 32,
                           [atom("_NET_WM_WINDOW_TYPE_DOCK")])
    # left, right, top, bottom, then the start and end of each: the bottom strip, all along.
    window.change_property(atom("_NET_WM_STRUT_PARTIAL"), Xatom.CARDINAL, 32,
                           [0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1])
    window.change_property(atom("_NET_WM_STRUT"), Xatom.CARDINAL, 32, [0, 0, 0, height])
    window.set_wm_name("dock")
    window.map()
    screen_display.sync()
    print("ready", flush=True)
    while True:
        screen_display.next_event()


if __name__ == "__main__":
    main()

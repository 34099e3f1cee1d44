"""What the end-to-end tests stand on: a real X server (Xvfb) of their own, the real game
binary started from a temporary asset root, key presses through xdotool, screenshots through
ImageMagick's `import`, and the sound the game plays captured by SDL's disk audio driver.

Python 3 standard library only; the window manager's close message goes through libX11 by
ctypes. Everything started here is stopped by its PID in `finally` blocks.
"""

import array
import contextlib
import copy
import ctypes
import ctypes.util
import functools
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from pictures import Frame, parse_pnm, parse_xwd

TITLE = "Racing Car Game"
WIDTH, HEIGHT = 480, 800
GRAY = (150, 150, 150)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FONT = "assets/NanumGothicCoding-Bold.ttf"

# The game opens its audio device at 44100 Hz, 16-bit signed samples, two channels.
AUDIO_BYTES_PER_SECOND = 44100 * 2 * 2
# SDL_mixer writes exact zeros when nothing plays; anything playing peaks in the thousands.
SILENCE_PEAK = 16

SCREEN_GEOMETRY = "1280x1024x24"  # wide enough for the longest failure message box

# Milliseconds to wait after each screenshot (0 unless set): the checks must hold on a machine
# whose screenshots come slowly, and this tries them so. A setting of the tests, never the game's.
SCREENSHOT_DELAY_VARIABLE = "RCG_E2E_SCREENSHOT_DELAY_MS"


def pause_after_screenshot():
    delay_ms = float(os.environ.get(SCREENSHOT_DELAY_VARIABLE) or 0)
    if delay_ms > 0:
        time.sleep(delay_ms / 1000.0)


class CheckFailed(Exception):
    """A check did not hold; the message says what was expected, what was seen, and where the
    screenshot is."""


def fail(what, expected, seen, frame=None):
    where = f"\n    screenshot: {frame.path}" if frame is not None and frame.path else ""
    raise CheckFailed(f"{what}\n    expected: {expected}\n    seen:     {seen}{where}")


class Skipped(Exception):
    """What a case needs is not on this machine (the message says what): CTest counts the case
    as skipped, not passed."""


# The exit status of a skipped case (CTest's SKIP_RETURN_CODE).
SKIPPED_STATUS = 77


def check(condition, what, expected, seen, frame=None):
    if not condition:
        fail(what, expected, seen, frame)


def wait_until(predicate, timeout, interval=0.05):
    """Polls `predicate` until it returns something true or `timeout` seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


# ---------------------------------------------------------------------------------------------
# Pictures


def color_is(pixel, color):
    return pixel[0] == color[0] and pixel[1] == color[1] and pixel[2] == color[2]


class TextReader:
    """Reads "Score: <number>" as the game draws it, centred on a point in its monospaced font.

    The templates are the same font rendered by ImageMagick; each glyph cell of the screenshot
    goes to the template that differs least from it, so a car or a lane under the text only adds
    noise."""

    CHARS = "Score: 0123456789"
    PREFIX = "Score: "
    MAX_DIGITS = 4

    def __init__(self, font_path, point_size):
        blob = subprocess.run(
            ["convert", "-background", "black", "-fill", "white", "-font", font_path,
             "-pointsize", str(point_size), "label:" + self.CHARS, "-depth", "8", "pgm:-"],
            check=True, capture_output=True, timeout=30).stdout
        _, width, height, data = parse_pnm(blob)
        self.advance = (width - 1) // len(self.CHARS)  # a label is n advances and one pixel
        self.height = height
        self.cells = {}
        for i, char in enumerate(self.CHARS):
            self.cells[char] = [
                [data[y * width + i * self.advance + x] / 255.0 for x in range(self.advance)]
                for y in range(height)]
        self.prefix = [sum((self.cells[c][y] for c in self.PREFIX), []) for y in range(height)]
        self.prefix_ink = sum(sum(row) for row in self.prefix)

    def _ink(self, frame, left, top, width, height, color):
        rows = []
        scale = float(color[0] - GRAY[0]) if color != BLACK else -float(GRAY[0])
        for y in range(top, top + height):
            row = frame.row(y, left, width)
            rows.append([min(1.0, max(0.0, ((row[3 * i] + row[3 * i + 1] + row[3 * i + 2]) / 3.0
                                            - GRAY[0]) / scale)) for i in range(width)])
        return rows

    @staticmethod
    def _error(ink, ox, oy, template):
        width = len(template[0])
        return sum(sum(abs(a - b) for a, b in zip(ink[oy + y][ox:ox + width], template[y]))
                   for y in range(len(template)))

    def read(self, frame, cx, cy, color):
        """The number after "Score: " drawn centred on (cx, cy), or None when the text there is
        not legible as that."""
        slack = 3
        widest = (len(self.PREFIX) + self.MAX_DIGITS) * self.advance + 1
        left = max(0, cx - widest // 2 - slack - 1)
        top = max(0, cy - self.height // 2 - slack - 1)
        width = min(frame.width - left, widest + 2 * slack + 2)
        height = min(frame.height - top, self.height + 2 * slack + 2)
        ink = self._ink(frame, left, top, width, height, color)
        best = None
        for digits in range(1, self.MAX_DIGITS + 1):
            text_width = (len(self.PREFIX) + digits) * self.advance
            x0 = cx - text_width // 2 - left
            y0 = cy - self.height // 2 - top
            for dy in range(-slack, slack + 1):
                for dx in range(-slack, slack + 1):
                    ox, oy = x0 + dx, y0 + dy
                    if ox < 0 or oy < 0 or ox + text_width > width or oy + self.height > height:
                        continue
                    error = self._error(ink, ox, oy, self.prefix)
                    if best is None or error < best[0]:
                        best = (error, digits, ox, oy)
        if best is None or best[0] > 0.35 * self.prefix_ink:
            return None
        _, digits, ox, oy = best
        number = ""
        for j in range(digits):
            cell_x = ox + (len(self.PREFIX) + j) * self.advance
            scores = []
            for digit in "0123456789":
                scores.append((min(self._error(ink, cell_x + dx, oy + dy, self.cells[digit])
                                   for dx in (-1, 0, 1) for dy in (-1, 0, 1)
                                   if 0 <= cell_x + dx and cell_x + dx + self.advance <= width
                                   and 0 <= oy + dy and oy + dy + self.height <= height),
                               digit))
            number += min(scores)[1]
        return int(number)


# ---------------------------------------------------------------------------------------------
# Sound


class AudioCapture:
    """The raw file SDL's disk audio driver writes in real time: 16-bit signed native-endian
    stereo samples at 44100 Hz."""

    def __init__(self, path):
        self.path = path

    def size(self):
        try:
            return os.path.getsize(self.path) // 4 * 4
        except FileNotFoundError:
            return 0

    def peak(self, start, end):
        """The loudest sample between two byte offsets."""
        with open(self.path, "rb") as f:
            f.seek(start)
            blob = f.read(max(0, end - start) // 4 * 4)
        samples = array.array("h")
        samples.frombytes(blob)
        return max((abs(s) for s in samples), default=0)

    def peak_during(self, seconds):
        """The loudest sample the game writes during the next `seconds` of real time."""
        start = self.size()
        time.sleep(seconds)
        return self.peak(start, self.size())

    def wait_running(self, timeout=10):
        """Waits until the driver has written half a second, so there is a tail to listen to."""
        return wait_until(lambda: self.size() >= AUDIO_BYTES_PER_SECOND // 2, timeout)


# ---------------------------------------------------------------------------------------------
# The X server, the game, its window


def _start_child(closed):
    """In the child, before the game starts: its signals as a shell leaves them, and the
    descriptors of `closed` closed."""
    _reset_signals()
    for descriptor in closed:
        os.close(descriptor)


def _reset_signals():
    # A background job of a non-interactive shell starts with SIGINT ignored, and a signal
    # ignored at exec stays ignored; the game leaves an ignored SIGINT, SIGTERM or SIGHUP so.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def stop_process(process, term_grace=3.0):
    """Stops a process started here, by its PID: SIGTERM, then SIGKILL, and reaps it."""
    if process is None or process.poll() is not None:
        return
    try:
        os.kill(process.pid, signal.SIGTERM)
        process.wait(timeout=term_grace)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait(timeout=10)
    except ProcessLookupError:
        process.wait(timeout=10)


class XServer:
    """An Xvfb of its own on a display number it picks itself (-displayfd), with no window
    manager."""

    def __init__(self, log_path, extra_args=()):
        read_end, write_end = os.pipe()
        self.process = None
        try:
            with open(log_path, "wb") as log:
                self.process = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN_GEOMETRY,
                     "-nolisten", "tcp", "-noreset", *extra_args],
                    pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    start_new_session=True)
            os.close(write_end)
            write_end = None
            text = b""
            deadline = time.monotonic() + 20
            while not text.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(0.0, remaining))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    raise RuntimeError(f"Xvfb did not start; its log is {log_path}")
                text += chunk
            self.display = ":" + text.decode().strip()
        except BaseException:
            stop_process(self.process)
            raise
        finally:
            if write_end is not None:
                os.close(write_end)
            os.close(read_end)
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)

    def stop(self):
        stop_process(self.process)

    def screen(self, number):
        """The same server, seen through its screen `number` (DISPLAY=:N.number)."""
        view = copy.copy(self)
        view.display = f"{self.display}.{number}"
        view.env = dict(self.env, DISPLAY=view.display)
        return view

    def crash(self):
        """Ends the X server at once (SIGKILL), as a crash would, and reaps it."""
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait(timeout=10)

    def run(self, *args, timeout=10, check=True):
        return subprocess.run(list(args), env=self.env, capture_output=True, timeout=timeout,
                              check=check)

    def xdotool(self, *args, timeout=10):
        return self.run("xdotool", *args, timeout=timeout).stdout.decode()

    def top_level_windows(self):
        """(id, name) of every child of the root window.

        xwininfo, not `xdotool search --name`: the message box names itself with a UTF8_STRING
        WM_NAME, which this xdotool does not match."""
        out = self.run("xwininfo", "-root", "-children").stdout.decode(errors="replace")
        return [(int(m.group(1), 16), m.group(2)) for m in
                re.finditer(r'^\s*(0x[0-9a-f]+) "(.*)": ', out, re.MULTILINE)]

    def geometry(self, window_id):
        """(x, y, width, height) of a window on the screen, now."""
        shell = self.xdotool("getwindowgeometry", "--shell", str(window_id))
        values = dict(line.split("=", 1) for line in shell.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def numbers(self, window_id, name):
        """The numbers of a CARDINAL property of a window ("root" for the root window), or
        None where it is not set."""
        which = ["-root"] if window_id == "root" else ["-id", str(window_id)]
        line = self.run("xprop", *which, name, check=False).stdout.decode(errors="replace")
        if "=" not in line:
            return None
        return [int(n) for n in re.findall(r"-?\d+", line.split("=", 1)[1])]

    def work_area(self):
        """(x, y, width, height) of the work area of the first desktop: the screen less the
        docks and panels, as the window manager sets it; the whole screen without one."""
        area = self.numbers("root", "_NET_WORKAREA")
        if area and len(area) >= 4:
            return tuple(area[:4])
        return (0, 0) + self.screen_size()

    def screen_size(self):
        """(width, height) of the root window."""
        root = self.run("xwininfo", "-root").stdout.decode()
        return (int(re.search(r"Width: (\d+)", root).group(1)),
                int(re.search(r"Height: (\d+)", root).group(1)))

    def frame_extents(self, window_id):
        """(left, right, top, bottom) of the frame the window manager draws around a window
        (_NET_FRAME_EXTENTS); zeros without one."""
        extents = self.numbers(window_id, "_NET_FRAME_EXTENTS")
        return tuple(extents[:4]) if extents and len(extents) >= 4 else (0, 0, 0, 0)

    def client_geometry(self, window_id):
        """(x, y, width, height) of a window's contents on the screen, inside any frame."""
        info = self.run("xwininfo", "-id", str(window_id)).stdout.decode()

        def number(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))

        return (number("Absolute upper-left X"), number("Absolute upper-left Y"),
                number("Width"), number("Height"))

    def window_property(self, window_id, name):
        """xprop's line for one property; empty when the window has gone meanwhile."""
        return self.run("xprop", "-id", str(window_id), name,
                        check=False).stdout.decode(errors="replace")

    def screenshot(self, window="root"):
        """What the screen shows of `window` (an X window id, or the whole screen), taken at
        the moment the capture came back."""
        # xwd of one window takes a fraction of the time ImageMagick's `import` needs to start,
        # which matters to the cases that watch a race; `import` reads the pixel layouts that
        # parse_xwd does not.
        which = ["-root"] if window == "root" else ["-id", str(window)]
        frame = parse_xwd(self.run("xwd", "-silent", *which, timeout=20).stdout)
        if frame is None:
            blob = self.run("import", "-window", str(window), "-depth", "8", "ppm:-",
                            timeout=20).stdout
            _, width, height, data = parse_pnm(blob)
            frame = Frame(width, height, data)
        frame.taken_at = time.monotonic()
        pause_after_screenshot()
        return frame

    def send_close_message(self, window_id):
        """What a window manager sends when the player closes a window: a WM_PROTOCOLS client
        message carrying WM_DELETE_WINDOW."""
        with self._xlib_connection() as (xlib, display):
            xlib.XInternAtom.restype = ctypes.c_ulong
            xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_long, ctypes.c_void_p]
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window_id
            event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            if not xlib.XSendEvent(display, window_id, 0, 0, ctypes.byref(event)):
                raise RuntimeError("XSendEvent failed")
            xlib.XSync(display, 0)

    def key_flood(self, keysym, per_second, seconds, every_second=None):
        """Presses and releases one key `per_second` times a second for `seconds`, through
        XTEST, as a stuck or scripted keyboard would; calls `every_second(elapsed)` about once
        a second. Returns the number of presses."""
        xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                            ctypes.c_ulong]
        with self._xlib_connection() as (xlib, display):
            xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
            xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            keycode = xlib.XKeysymToKeycode(display, keysym)

            def press():
                xtest.XTestFakeKeyEvent(display, keycode, 1, 0)
                xtest.XTestFakeKeyEvent(display, keycode, 0, 0)

            return _paced(xlib, display, press, per_second, seconds, every_second)

    def focus_flood(self, window_id, per_second, seconds, every_second=None, stop=None):
        """Sends `window_id` a FocusIn and a FocusOut `per_second` times a second for
        `seconds` or until the event `stop` is set, as another client's XSendEvent would (the
        focus never really moves); calls `every_second(elapsed)` about once a second. Returns
        the number of pairs sent. Errors (the window gone meanwhile) are ignored."""
        with self._xlib_connection(ignore_errors=True) as (xlib, display):
            xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_long, ctypes.c_void_p]
            events = []
            for event_type in (9, 10):  # FocusIn, FocusOut
                event = _XEvent()
                event.xfocus.type = event_type
                event.xfocus.window = window_id
                event.xfocus.mode = 0  # NotifyNormal
                event.xfocus.detail = 3  # NotifyNonlinear, as between two top-level windows
                events.append(event)
            focus_change_mask = 1 << 21

            def send_pair():
                for event in events:
                    xlib.XSendEvent(display, window_id, 0, focus_change_mask, ctypes.byref(event))

            return _paced(xlib, display, send_pair, per_second, seconds, every_second, stop)

    @contextlib.contextmanager
    def _xlib_connection(self, ignore_errors=False):
        """libX11 through ctypes and a connection of its own to this server; with
        `ignore_errors`, X errors on it (a window gone meanwhile) do not end the tests, as
        Xlib's default error handler would."""
        xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xlib.XSetErrorHandler.restype = ctypes.c_void_p
        xlib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        ignore = _X_ERROR_HANDLER(lambda _display, _error: 0)
        before = xlib.XSetErrorHandler(ctypes.cast(ignore, ctypes.c_void_p)) \
            if ignore_errors else None
        display = xlib.XOpenDisplay(self.display.encode())
        try:
            if not display:
                raise RuntimeError(f"cannot open the X display {self.display}")
            yield xlib, display
        finally:
            if display:
                xlib.XCloseDisplay(display)
            if ignore_errors:
                xlib.XSetErrorHandler(before)


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def _paced(xlib, display, send_one, per_second, seconds, every_second, stop=None):
    """Calls `send_one` `per_second` times a second for `seconds` (or until the event `stop`
    is set), flushing as it goes, and `every_second(elapsed)` about once a second. Returns how
    many times it called it."""
    start = time.monotonic()
    sent = 0
    next_tick = 1.0
    while True:
        elapsed = time.monotonic() - start
        if elapsed >= seconds or (stop is not None and stop.is_set()):
            break
        while sent < int(elapsed * per_second):
            send_one()
            sent += 1
        xlib.XFlush(display)
        if every_second and elapsed >= next_tick:
            every_second(elapsed)
            next_tick += 1.0
        time.sleep(0.002)
    xlib.XSync(display, 0)
    return sent


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XFocusChangeEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("mode", ctypes.c_int),
                ("detail", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("xfocus", _XFocusChangeEvent),
                ("pad", ctypes.c_long * 24)]


class Desktop:
    """What a player's desktop adds to the X server: a window manager (from Debian) and a
    dock along the bottom edge that reserves its height (tests/e2e/dock.py), so that the
    window manager leaves it out of the work area."""

    DOCK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dock.py")
    # Debian's Python, which has python3-xlib, whichever python3 runs the tests.
    DOCK_PYTHON = "/usr/bin/python3"

    def __init__(self, x, log_path, window_manager, dock_height):
        self.processes = []
        self.x = x
        try:
            with open(log_path, "ab") as log:
                if window_manager:
                    self._start([window_manager], log)
                    check(wait_until(lambda: "window id" in x.run(
                        "xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout.decode(), 20, 0.1), f"{window_manager} starts", "_NET_SUPPORTING_WM_CHECK on "
                          "the root window within 20 s", f"none; its log is {log_path}")
                if dock_height:
                    self._open_dock(window_manager, dock_height, log, log_path)
        except BaseException:
            self.stop()
            raise

    def _open_dock(self, window_manager, dock_height, log, log_path):
        """Opens the dock and waits until the window manager has taken it out of the work area.
        A window manager that has only just announced itself may not manage a window mapped in
        that moment (openbox on Debian 13 leaves its work area whole then): a dock that is not
        taken into account within a few seconds is opened again, until a deadline."""
        bottom = self.x.screen_size()[1] - dock_height
        deadline = time.monotonic() + 30
        while True:
            dock = self._start([self.DOCK_PYTHON, "-B", self.DOCK, str(dock_height)], log,
                               stdout=subprocess.PIPE)
            ready, _, _ = select.select([dock.stdout], [], [], 20)
            check(ready and dock.stdout.readline().strip() == b"ready", "the dock opens",
                  '"ready" within 20 s', f"nothing; the log is {log_path}")
            if wait_until(lambda: sum(self.x.work_area()[1::2]) <= bottom, 3, 0.1):
                return
            check(time.monotonic() < deadline,
                  f"{window_manager or 'the X server'} leaves the dock out of the work area",
                  f"a work area ending at y = {bottom} within 30 s", f"{self.x.work_area()}")
            self.processes.remove(dock)
            stop_process(dock)

    def _start(self, command, log, stdout=None):
        process = subprocess.Popen(command, env=self.x.env, stdin=subprocess.DEVNULL,
                                   stdout=stdout or log, stderr=log, start_new_session=True)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process)


@functools.lru_cache(maxsize=None)
def sdl_is_sdl3_under_compat():
    """Whether the SDL 2 the game runs on is SDL 3 under sdl2-compat (which numbers itself
    2.32.50 and later), as on Debian testing."""
    class Version(ctypes.Structure):
        _fields_ = [("major", ctypes.c_uint8), ("minor", ctypes.c_uint8),
                    ("patch", ctypes.c_uint8)]
    version = Version()
    ctypes.CDLL("libSDL2-2.0.so.0").SDL_GetVersion(ctypes.byref(version))
    return (version.major, version.minor) == (2, 32) and version.patch >= 50


class Game:
    """One run of the game binary, with the root it runs in and what it writes."""

    def __init__(self, session, root, audio_driver, env_changes=None, stderr_reader_gone=False,
                 closed=()):
        """`env_changes` sets variables of the game's environment (None removes one);
        with `stderr_reader_gone` its stderr is a pipe whose reading end is already closed;
        the descriptors of `closed` (0, 1, 2) it starts without, as after `2>&-`."""
        self.session = session
        self.root = root
        self.x = session.x
        self.audio = AudioCapture(os.path.join(root, "audio.raw"))
        self.stderr_path = os.path.join(root, "stderr.txt")
        self.window_id = None
        self.geometry = None
        env = dict(self.x.env, SDL_VIDEODRIVER=session.launch.video_driver,
                   SDL_AUDIODRIVER=audio_driver, SDL_DISKAUDIOFILE=self.audio.path)
        if session.launch.preload:
            env["LD_PRELOAD"] = " ".join(session.launch.preload)
        for name, value in (env_changes or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        read_end = write_end = None
        if stderr_reader_gone:
            read_end, write_end = os.pipe()
            os.close(read_end)
            open(self.stderr_path, "wb").close()
        try:
            with open(self.stderr_path, "ab") as err, open(os.path.join(root, "stdout.txt"),
                                                           "wb") as out:
                self.process = subprocess.Popen(
                    session.launch.command(), cwd=root, env=env, stdin=subprocess.DEVNULL,
                    stdout=out, stderr=write_end if stderr_reader_gone else err,
                    preexec_fn=functools.partial(_start_child, tuple(closed)),
                    start_new_session=True)
        finally:
            if write_end is not None:
                os.close(write_end)
        self.started_at = time.monotonic()

    def resident_mb(self):
        """The game's resident memory now, in MB (VmRSS)."""
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    # -- the process

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        """The exit status, or None when still running after `timeout` seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def report(self):
        """What the game wrote on stderr, without SDL's disk audio driver notices."""
        return "\n".join(line for line in self.stderr().splitlines()
                         if not line.startswith("CRITICAL:"))

    def send_signal(self, number):
        os.kill(self.process.pid, number)

    def quit(self):
        """Ends the game as the system would (SIGTERM), by force if it does not go."""
        stop_process(self.process)

    def stop(self):
        if self.running():
            os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait(timeout=10)

    # -- the window

    def find_window(self, timeout=15):
        """Waits for the visible window titled "Racing Car Game" and focuses it."""

        def search():
            if not self.running():
                fail("the game window opens", f'a visible window titled "{TITLE}"',
                     f"the game ended with status {self.process.returncode}: {self.report()}")
            result = self.x.run("xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$",
                                check=False)
            ids = result.stdout.decode().split()
            return int(ids[0]) if ids else None

        self.window_id = wait_until(search, timeout, 0.1)
        check(self.window_id, "the game window opens",
              f'a visible window titled "{TITLE}" within {timeout} s', "none")
        self.geometry = self.x.geometry(self.window_id)
        self.x.xdotool("windowfocus", "--sync", str(self.window_id))
        return self.window_id

    def screenshot(self, label):
        """The game window's contents as the X server shows them, saved under `label`."""
        frame = self.x.screenshot(self.window_id)
        self.session.save(frame, label)
        return frame

    # -- the keyboard, through XTEST into the focused window, as a player's keyboard would

    def key_down(self, key):
        self.x.xdotool("keydown", key)

    def key_up(self, key):
        self.x.xdotool("keyup", key)

    def tap(self, key):
        self.x.xdotool("key", key)

    def hold(self, key, seconds):
        self.x.xdotool("keydown", key, "sleep", str(seconds), "keyup", key, timeout=seconds + 10)


class Launch:
    """How the game binary starts: as it is (the Linux build), or through Wine (the Windows
    .exe, whose windows Wine puts on the same X server, drawn by SDL's "windows" driver)."""

    # Wine hides a window of a program that closes it, then waits for a window manager to
    # withdraw the window, and with none there (as in these tests) gives up after 2 s: a
    # program that destroys its window ends that much later.
    WINE_WITHDRAW_WAIT = 2.0

    def __init__(self, binary, wine=False, preload=()):
        """`preload`: libraries the dynamic loader loads into the game before its own."""
        self.binary = binary
        self.wine = wine
        self.preload = tuple(preload)
        self.video_driver = "windows" if wine else "x11"
        self.exit_allowance = self.WINE_WITHDRAW_WAIT if wine else 0.0
        # The _NET_WM_WINDOW_TYPE of the failure message box: SDL's own box on X11 is a
        # dialog; Wine shows Windows' message box, which has no owner window, as a normal one.
        self.message_box_type = "_NET_WM_WINDOW_TYPE_NORMAL" if wine else "_NET_WM_WINDOW_TYPE_DIALOG"

    def command(self):
        return ["wine", self.binary] if self.wine else [self.binary]

    def game_path(self, path):
        """How the game's reports name the file at the absolute `path`: under Wine the Unix
        root is drive Z:, and the game writes "/" between names on every system."""
        return "Z:" + path if self.wine else path


class Session:
    """One test: a temporary directory, an X server, and the games started in it. Leaves
    nothing behind but the screenshots under the artifacts directory."""

    def __init__(self, launch, assets_dir, artifacts_dir, xvfb_args=(), desktop=None,
                 scaler=None):
        """`desktop`: (window manager, dock height) to run on the X server, or None for a bare
        one; `scaler`: the program that scales pictures as the game does
        (tests/e2e/scale_picture.cpp)."""
        self.launch = launch
        self.xvfb_args = tuple(xvfb_args)
        self.desktop_wanted = desktop
        self.desktop = None
        self.scaler = scaler
        self.assets_dir = assets_dir
        self.artifacts_dir = artifacts_dir
        self.shots = 0
        self.games = []
        self.x = None
        self.temp = None
        self._readers = {}

    def __enter__(self):
        shutil.rmtree(self.artifacts_dir, ignore_errors=True)
        os.makedirs(self.artifacts_dir)
        self.temp = tempfile.mkdtemp(prefix="rcg-e2e-")
        try:
            self.x = XServer(os.path.join(self.temp, "xvfb.log"), self.xvfb_args)
        except BaseException:
            shutil.rmtree(self.temp, ignore_errors=True)
            raise
        if self.desktop_wanted:
            try:
                self.desktop = Desktop(self.x, os.path.join(self.temp, "desktop.log"),
                                       *self.desktop_wanted)
            except BaseException:
                self.__exit__(None, None, None)
                raise
        return self

    def __exit__(self, *exc):
        try:
            for game in self.games:
                game.stop()
        finally:
            try:
                if self.desktop:
                    self.desktop.stop()
                self.x.stop()
            finally:
                shutil.rmtree(self.temp, ignore_errors=True)
        return False

    @contextlib.contextmanager
    def another_screen(self, xvfb_args=()):
        """Runs what is inside on an X server of its own (with no window manager), then comes
        back to the session's own; games started there are stopped on the way back."""
        own, games = self.x, len(self.games)
        self.x = XServer(os.path.join(self.temp, f"xvfb-other-{len(self.games)}.log"), xvfb_args)
        try:
            yield self.x
        finally:
            try:
                for game in self.games[games:]:
                    game.stop()
            finally:
                self.x.stop()
                self.x = own

    def scaled(self, frame, width, height):
        """`frame` scaled to `width` by `height` as the game scales its screen."""
        blob = subprocess.run([self.scaler, str(width), str(height)],
                              input=b"P6\n%d %d\n255\n" % (frame.width, frame.height) + frame.data,
                              check=True, capture_output=True, timeout=30).stdout
        _, w, h, data = parse_pnm(blob)
        return Frame(w, h, data)

    def asset_root(self, name, damage=None):
        """A fresh copy of the assets as a game's working directory, damaged by `damage(root)`."""
        root = os.path.join(self.temp, name)
        os.makedirs(root)
        shutil.copytree(self.assets_dir, os.path.join(root, "assets"))
        if damage:
            damage(root)
        return root

    def start_game(self, root, audio_driver="disk", env_changes=None, stderr_reader_gone=False,
                   closed=()):
        game = Game(self, root, audio_driver, env_changes, stderr_reader_gone, closed)
        self.games.append(game)
        return game

    def path_without(self, program):
        """This PATH with `program` taken out of reach: each directory that holds it is
        replaced by a directory of links to everything else there."""
        directories = []
        for index, directory in enumerate(os.environ.get("PATH", "").split(os.pathsep)):
            if directory and os.path.exists(os.path.join(directory, program)):
                shadow = os.path.join(self.temp, f"path-without-{program}-{index}")
                os.makedirs(shadow)
                for name in os.listdir(directory):
                    if name != program:
                        os.symlink(os.path.join(directory, name), os.path.join(shadow, name))
                directory = shadow
            directories.append(directory)
        return os.pathsep.join(directories)

    def stand_in(self, program, version):
        """A directory holding a stand-in for `program` that answers --version with `version`
        (SDL 3 asks before it uses zenity), otherwise records its arguments and exits 0, and
        the file it records them in (one argument after another, each ended by NUL)."""
        directory = os.path.join(self.temp, f"stand-in-{program}")
        os.makedirs(directory)
        record = os.path.join(directory, "arguments")
        script = os.path.join(directory, program)
        with open(script, "w") as out:
            out.write(f"#!/bin/sh\n[ \"$*\" = --version ] && {{ echo '{version}'; exit 0; }}\n"
                      f"printf '%s\\0' \"$@\" > '{record}'\n")
        os.chmod(script, 0o755)
        return directory, record

    def save(self, frame, label):
        self.shots += 1
        frame.save_png(os.path.join(self.artifacts_dir, f"{self.shots:03d}-{label}.png"))

    def relabel(self, frame, label):
        """Renames a saved screenshot once it is known what it shows."""
        number = os.path.basename(frame.path).split("-", 1)[0]
        path = os.path.join(self.artifacts_dir, f"{number}-{label}.png")
        os.rename(frame.path, path)
        frame.path = path

    def text_reader(self, point_size):
        """Reads the score text at one of the game's two font sizes (templates made once)."""
        if point_size not in self._readers:
            font = os.path.join(self.assets_dir, os.path.basename(FONT))
            self._readers[point_size] = TextReader(font, point_size)
        return self._readers[point_size]

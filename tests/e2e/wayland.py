"""The end-to-end cases of the game on real Wayland compositors (run_e2e.py's table names them): weston with its X11 back end on an
Xvfb of its own (the compositor's output is its X window, the screenshot an X screenshot),
weston's headless back end (which has no seat), and sway headless with a bar (as a user other
than root, which sway refuses to run as; its screenshots by grim). The game picks SDL's Wayland
driver itself, as on a Wayland desktop whose X display SDL does not see; one case names the
driver (SDL_VIDEODRIVER=wayland) where SDL would pick X11, and one offers both, weston with
XWayland, and takes whichever driver SDL picks. Each case runs on the session's Xvfb, of the
size of weston's output.
"""

import contextlib
import functools
import json
import os
import re
import signal
import subprocess
import sys
import time

import harness
from harness import check, stop_process, wait_until
from pictures import Frame, parse_pnm

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "web"))
import sharpness  # noqa: E402

GRAY = harness.GRAY
ASPECT = harness.WIDTH / harness.HEIGHT
GAME_LINE = "Racing Car Game"
LOST_REPORT = "Racing Car Game: the connection to the display was lost ("
NO_DISPLAY_REPORT = "no display to show the window on ("
RACE_START_PAUSE = 4.0
QUIT_WITHIN = 1.0
# Rows that a title bar takes at least, and weston's panel along the top, at scale 1.
TITLE_BAR = 20
WESTON_PANEL = 32
NOBODY = 65534
# Seconds between the presses of a held virtual keyboard.
PRESS_EVERY = 0.5


# The compositors the case now playing has started, each stopped when it ends.
_started = []


def stops_its_compositors(play):
    """`play`, after which every compositor it started is stopped, whatever happened: the
    session's own cleanup knows of its X server and games, not of these."""
    @functools.wraps(play)
    def run(session):
        try:
            return play(session)
        finally:
            while _started:
                _started.pop().stop()
    return run


class Compositor:
    """A Wayland compositor of its own, with a runtime directory of its own, stopped by its PID."""

    def __init__(self, temp, name, socket, command, env, as_nobody=False):
        self.runtime = os.path.join(temp, f"runtime-{name}")
        os.makedirs(self.runtime, mode=0o700)
        self.socket = socket
        env = dict(env, XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=os.path.join(temp, "config"),
                   HOME=temp)
        env.pop("WAYLAND_DISPLAY", None)
        if as_nobody:
            os.chmod(temp, 0o755)
            os.chown(self.runtime, NOBODY, NOBODY)
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                       *command]
        self.log_path = os.path.join(temp, f"{name}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, start_new_session=True)
        _started.append(self)
        path = os.path.join(self.runtime, self.socket)
        started = wait_until(lambda: os.path.exists(path) or self.process.poll() is not None, 30)
        if not started or self.process.poll() is not None:
            stop_process(self.process)
            raise RuntimeError(f"{command[0]} did not start; its log is {self.log_path}")

    def log_tail(self, lines=15):
        with open(self.log_path, errors="replace") as log:
            return "".join(log.readlines()[-lines:])

    def env_for_game(self):
        """The game's environment on this compositor alone: no X display, no driver named
        (SDL then picks its Wayland driver itself)."""
        return {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket,
                "SDL_VIDEODRIVER": None, "DISPLAY": None}

    def client_env(self, **changes):
        """This process's environment for a client of this compositor alone (a tool, a
        fixture): env_for_game's changes and `changes` made, the names set to None left out."""
        env = dict(os.environ)
        env.update(self.env_for_game())
        env.update(changes)
        return {name: value for name, value in env.items() if value is not None}

    def kill(self):
        """Ends the compositor at once (SIGKILL), as a crash would."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait(timeout=10)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.kill()
        self.kill_its_clients()

    def kill_its_clients(self):
        """Kills what the compositor started outside its process group: swaybar, for one, runs in a
        session of its own and spins on a whole core once its compositor is gone."""
        mark = f"XDG_RUNTIME_DIR={self.runtime}".encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if mark not in environ.read().split(b"\0"):
                        continue
                os.kill(int(pid), signal.SIGKILL)
            except OSError:
                continue


class Weston(Compositor):
    """weston on an X server: its output is a window of width x height output pixels. With
    `xwayland`, it serves X clients as well, on an X display of its own (XWayland's, started
    for the first client)."""

    def __init__(self, session, width, height, scale=1, headless=False, xwayland=False):
        backend = "headless-backend.so" if headless else "x11-backend.so"
        command = ["weston", f"--backend={backend}", "--socket=wayland-weston", "--idle-time=0",
                   f"--width={width}", f"--height={height}"]
        if scale != 1:
            command.append(f"--scale={scale}")
        if xwayland:
            command.append("--xwayland")
        super().__init__(session.temp, "weston", "wayland-weston", command, session.x.env)
        self.session = session
        self.width, self.height, self.scale = width, height, scale
        if xwayland:
            self.x_display = wait_until(self.xwayland_display, 20, 0.1)
            check(self.x_display, "weston offers an X display through XWayland",
                  '"xserver listening on display :N" in its log', self.log_tail())
        if not headless:
            self.window = wait_until(self.output_window, 20, 0.1)
            check(self.window, "weston opens its output window", "an X window", "none")

    def xwayland_display(self):
        with open(self.log_path, errors="replace") as log:
            found = re.search(r"xserver listening on display (:\d+)", log.read())
        return found and found.group(1)

    def x_client_windows(self, title):
        """The X windows called `title` on weston's XWayland display."""
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"],
                               env=dict(os.environ, DISPLAY=self.x_display),
                               capture_output=True, text=True, timeout=20)
        return found.stdout.split()

    def output_window(self):
        for window_id, _name in self.session.x.top_level_windows():
            geometry = self.session.x.geometry(window_id)
            if geometry[2:] == (self.width * self.scale, self.height * self.scale):
                return window_id
        return None

    def screenshot(self, label):
        frame = self.session.x.screenshot(self.window)
        self.session.save(frame, label)
        return frame

    def click(self, x, y):
        """A click at (x, y) of the output, in output pixels, made once weston shows that its
        pointer is there (its drawing of the spot changes: the pointer, or a button's hover
        look). Weston's X11 back end can miss the X server's first moves of the pointer, and
        would then take the click where its own pointer last was (its panel's corner): the
        pointer is moved again until it is seen there."""
        left, top, _, _ = self.session.x.geometry(self.window)
        self.session.x.xdotool("windowfocus", "--sync", str(self.window))

        def spot():
            return self.session.x.screenshot(self.window).crop(x, y, 12, 12).data
        before = spot()
        nudge = [0]

        def pointer_there():
            nudge[0] ^= 1
            self.session.x.xdotool("mousemove", "--sync", str(left + x + nudge[0]), str(top + y))
            return spot() != before
        check(wait_until(pointer_there, 10, 0.1), "weston takes the pointer to the click's spot",
              "its drawing there changes within 10 s", "no change")
        self.session.x.xdotool("click", "1")

    def key(self, name, into):
        """A key pressed and released in the window whose picture is at `into` (a box), which
        a click there gives the keyboard first."""
        left, top, right, bottom = into
        self.session.x.xdotool("windowfocus", "--sync", str(self.window))
        self.click((left + right) // 2, (top + bottom) // 2)
        self.session.x.xdotool("key", name)


class Mutter(Weston):
    """GNOME's compositor, mutter, nested in an X window on the session's Xvfb (its output of
    width x height pixels, no shell and so no top bar), with a session bus of its own: shown,
    clicked and typed into as weston's X11 back end is."""

    def __init__(self, session, width, height):
        options = subprocess.run(["mutter", "--help"], capture_output=True, text=True,
                                 timeout=20).stdout
        if "--nested" not in options:
            raise harness.Skipped("this mutter has no nested mode (Debian 12's mutter 43 has one, "
                                  "later ones dropped it)")
        command = ["dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
                   "--wayland-display=wayland-mutter"]
        env = dict(session.x.env, MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{width}x{height}")
        Compositor.__init__(self, session.temp, "mutter", "wayland-mutter", command, env)
        self.session = session
        self.width, self.height, self.scale = width, height, 1
        self.window = wait_until(self.output_window, 20, 0.1)
        check(self.window, "mutter opens its output window", "an X window", "none")


# The bar's colour set apart from the black desktop (newer sways draw their bar black). No
# XWayland: the game is a Wayland client here, and sways that start one for every session
# fight over the X display's socket with the other sessions' X servers. No tray: its bar
# would look for a session bus that these sessions do not have. No status command: where the
# command ends at once, swaybar 1.12 now and then spins on a core and never maps its bar (one
# bar in four, six sessions at a time).
SWAY_CONFIG = """output HEADLESS-1 resolution {width}x{height} position 0 0 scale {scale}
xwayland disable
{rules}
bar {{
  position top
  tray_output none
  colors {{
    background #3c5a78
  }}
}}
"""


class Sway(Compositor):
    """sway headless with a bar along the top; the game's window tiled, or floating. The output
    is `width` by `height` pixels at `scale`: its clients' windows are sized in its logical
    pixels, `scale` times fewer."""

    def __init__(self, session, width, height, floating=True, scale=1):
        config = os.path.join(session.temp, "sway.conf")
        rules = 'for_window [title="Racing Car Game"] floating enable' if floating else ""
        with open(config, "w") as out:
            out.write(SWAY_CONFIG.format(width=width, height=height, rules=rules, scale=scale))
        os.chmod(config, 0o644)
        env = dict(session.x.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        env.pop("DISPLAY", None)
        # sway names its socket itself: the first free name in its runtime directory.
        super().__init__(session.temp, "sway", "wayland-1", ["sway", "-c", config], env,
                         as_nobody=os.getuid() == 0)
        self.session = session
        self.width, self.height, self.scale = width, height, scale
        # swaybar is a client of its own, up some time after sway: a desktop whose bar has not
        # taken its rows yet would place the game's window as if it had none. What counts is
        # the rows sway keeps clear for it (headless, swaybar now and then never draws itself).
        self.bar_rows = wait_until(self.rows_kept_for_the_bar, 30, 0.1)
        check(self.bar_rows, "sway keeps rows along the top for its bar",
              "its workspace starting below row 0 within 30 s",
              f"the workspace at row 0; sway's log {self.log_tail()}")

    def message(self, *arguments):
        """swaymsg's answer to `arguments` (a command, or -t and a query), as JSON."""
        sockets = [name for name in os.listdir(self.runtime) if name.startswith("sway-ipc.")]
        if not sockets:
            return None
        answer = subprocess.run(["swaymsg", "-r", "-s", os.path.join(self.runtime, sockets[0]),
                                 *arguments], capture_output=True, timeout=20, check=True)
        return json.loads(answer.stdout)

    def rows_kept_for_the_bar(self):
        try:
            workspaces = self.message("-t", "get_workspaces") or []
        except subprocess.CalledProcessError:  # sway still starting its IPC
            return 0
        return next((w["rect"]["y"] for w in workspaces if w.get("focused")), 0)

    def screenshot(self, label):
        """The output at its own pixels (grim would otherwise take the next whole scale)."""
        blob = subprocess.run(["grim", "-s", str(self.scale), "-t", "ppm", "-"],
                              env=self.client_env(), capture_output=True, timeout=20,
                              check=True).stdout
        _, width, height, data = parse_pnm(blob)
        frame = Frame(width, height, data, time.monotonic())
        harness.pause_after_screenshot()
        self.session.save(frame, label)
        return frame


# A run of the title screen's gray at least this long: the desktop's wallpaper has gray pixels
# of its own here and there, never a row of them.
GRAY_RUN = 40


def gray_box(frame):
    """(left, top, right, bottom) of the rows of the title screen's gray on the screen, or
    None."""
    run = bytes(GRAY) * GRAY_RUN
    left, top, right, bottom = frame.width, None, -1, -1
    for y in range(frame.height):
        row = bytes(frame.row(y))
        first = _aligned(row, run, row.find)
        if first is None:
            continue
        last = _aligned(row, run, row.rfind) + len(run) - 3
        top = y if top is None else top
        bottom = y
        left, right = min(left, first // 3), max(right, last // 3)
    return None if top is None else (left, top, right, bottom)


def _aligned(row, what, find):
    """The first (row.find) or last (row.rfind) place of `what` that starts on a pixel."""
    at = find(what)
    while at >= 0 and at % 3:
        at = row.find(what, at + 1) if find == row.find else row.rfind(what, 0, at + len(what) - 1)
    return None if at < 0 else at


def shows_the_title(frame):
    """Where the title screen is shown whole: the box of its gray, of the screen's shape."""
    box = gray_box(frame)
    if box is None:
        return None
    left, top, right, bottom = box
    width, height = right - left + 1, bottom - top + 1
    if height < 200 or abs(width / height - ASPECT) > 0.02:
        return None
    return box


def shows_a_race(frame, box):
    """The road's white lane marks along the picture's left edge, which the title screen's gray
    has none of."""
    left, top, _, bottom = box
    column = [frame.pixel(left + 3, y) for y in range(top, bottom)]
    return column.count(harness.WHITE) > 0.3 * len(column)


def wait_for_title(compositor, label, timeout=30):
    frames = []

    def seen():
        frames.append(compositor.screenshot(label))
        return shows_the_title(frames[-1])

    box = wait_until(seen, timeout, 0.2)
    check(box, "the title screen shows, whole", f"its gray, of the screen's shape {ASPECT:.2f}",
          f"gray box {gray_box(frames[-1])}", frames[-1])
    return box, frames[-1]


# LeakSanitizer's suppressions where the game runs on a compositor, added to the sanitizer
# build's own (LSAN_OPTIONS names one file).
WAYLAND_LEAKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-wayland.supp")


def leak_options_on_wayland(session):
    """LSAN_OPTIONS with the Wayland suppressions joined to those it names, or None outside a
    sanitizer build."""
    options = os.environ.get("LSAN_OPTIONS")
    if options is None:
        return None
    pairs = [o.split("=", 1) for o in options.split(":") if "=" in o]
    others = [f"{k}={v}" for k, v in pairs if k != "suppressions"]
    joined = os.path.join(session.temp, "lsan-wayland.supp")
    with open(joined, "w") as out:
        for path in [v for k, v in pairs if k == "suppressions"] + [WAYLAND_LEAKS]:
            with open(path) as f:
                out.write(f.read() + "\n")
    return ":".join(others + [f"suppressions={joined}"])


def start_game(session, compositor, env_changes=None):
    env = compositor.env_for_game()
    env.update(env_changes or {})
    leak_options = leak_options_on_wayland(session)
    if leak_options:
        env["LSAN_OPTIONS"] = leak_options
    return session.start_game(session.asset_root(f"root{len(session.games)}"), "dummy", env)


def title_bar_above(frame, box):
    """The rows right above the game's picture are a bar of one colour as wide as the window,
    unlike the desktop behind it: a title bar."""
    left, top, right, _ = box
    if top < 20:
        return False
    band = [frame.pixel(x, top - 3) for x in range(left + 4, right - 4)]
    main = max(set(band), key=band.count)
    outside = frame.pixel(max(0, left - 30), top - 3)
    return band.count(main) > 0.9 * len(band) and main != outside and main != tuple(GRAY)


def check_whole(compositor, box, frame, top_taken, what):
    left, top, right, bottom = box
    check(top >= top_taken and bottom < frame.height and left >= 0 and right < frame.width,
          f"{what}: the whole picture is on the output, clear of the panel",
          f"inside {frame.width}x{frame.height} below row {top_taken}", f"{box}", frame)


def case_weston(width, height, scale):
    @stops_its_compositors
    def run(session):
        weston = Weston(session, width, height, scale)
        game = start_game(session, weston)
        box, frame = wait_for_title(weston, "title")
        what = f"weston {width}x{height} at scale {scale}"
        # The title bar as well as the picture clear of weston's panel, which lies above it.
        check_whole(weston, box, frame, (WESTON_PANEL + TITLE_BAR) * scale, what)
        check(title_bar_above(frame, box), f"{what}: a title bar above the picture",
              "a bar of one colour as wide as the window", "none", frame)
        print(f"  {what}: the picture at {box}")
        game.quit()
        return game
    return run


@stops_its_compositors
def case_weston_close(session):
    """The close button of the title bar that libdecor draws: the game ends with status 0. The
    driver named, with the X display there too: SDL would pick X11 otherwise."""
    weston = Weston(session, 1366, 768)
    game = start_game(session, weston, {"SDL_VIDEODRIVER": "wayland",
                                        "DISPLAY": session.x.env["DISPLAY"]})
    box, frame = wait_for_title(weston, "title")
    _, top, right, _ = box
    weston.click(right - 15, top - 12)  # the rightmost of the bar's three buttons
    status = game.wait_exit(10)
    check(status == 0, "the close button: the exit status", "0", f"{status}: {game.report()}",
          weston.screenshot("after-close") if status is None else frame)


@stops_its_compositors
def case_mutter_close(session):
    """On mutter, which draws no title bars for Wayland clients (as GNOME): the whole picture
    under libdecor's title bar, and its close button ends the game with status 0."""
    mutter = Mutter(session, 1366, 768)
    game = start_game(session, mutter)
    box, frame = wait_for_title(mutter, "title")
    check_whole(mutter, box, frame, TITLE_BAR, "mutter 1366x768")
    check(title_bar_above(frame, box), "mutter 1366x768: a title bar above the picture",
          "a bar of one colour as wide as the window", "none", frame)
    _, top, right, _ = box
    mutter.click(right - 15, top - 12)  # the rightmost of the bar's three buttons
    status = game.wait_exit(10)
    check(status == 0, "mutter, the close button: the exit status", "0",
          f"{status}: {game.report()}", mutter.screenshot("after-close"))


@stops_its_compositors
def case_sway_close(session):
    """The compositor asks the window to close (as its close button or key does): the game
    ends with status 0."""
    sway = Sway(session, 1366, 768)
    game = start_game(session, sway)
    wait_for_title(sway, "title")
    sway.message("[title=\"Racing Car Game\"] kill")
    status = game.wait_exit(10)
    check(status == 0, "closed by the compositor: the exit status", "0",
          f"{status}: {game.report()}")


@stops_its_compositors
def case_weston_xwayland(session):
    """A desktop session's shape: weston with XWayland, the game given both displays and no
    driver. SDL 2 picks X11 where the X display works; SDL 3 picks Wayland where it prefers
    the compositor's protocols, X11 through XWayland otherwise. Whichever it picked: the whole
    window with its title bar, a race, and the title bar's close button ends the game with
    status 0."""
    weston = Weston(session, 1366, 768, xwayland=True)
    game = start_game(session, weston, {"DISPLAY": weston.x_display})
    box, frame = wait_for_title(weston, "title")
    driver = "x11" if weston.x_client_windows(GAME_LINE) else "wayland"
    print(f"  SDL {'3 under sdl2-compat' if harness.sdl_is_sdl3_under_compat() else '2'} "
          f"picked {driver}; the picture at {box}")
    if not harness.sdl_is_sdl3_under_compat():
        check(driver == "x11", "SDL 2 with a working X display: the driver it picks", "x11 "
              "(the game an X client of XWayland)", driver)
    what = f"weston with XWayland, the game on {driver}"
    check_whole(weston, box, frame, WESTON_PANEL + TITLE_BAR, what)
    check(title_bar_above(frame, box), f"{what}: a title bar above the picture",
          "a bar of one colour as wide as the window", "none", frame)
    weston.key("space", box)
    racing = wait_until(lambda: shows_a_race(weston.screenshot("race"), box),
                        RACE_START_PAUSE + 10, 0.2)
    check(racing, f"{what}: space starts a race", "the title screen gone", "still there")
    _, top, right, _ = box
    # The rightmost button of libdecor's title bar, and of weston's frame of an X window.
    weston.click(right - 15, top - 12)
    status = game.wait_exit(10)
    check(status == 0, f"{what}: the close button, the exit status", "0",
          f"{status}: {game.report()}", weston.screenshot("after-close"))


@stops_its_compositors
def case_weston_lost_in_race(session):
    """The compositor killed during a race: the report of the lost connection, status 1."""
    weston = Weston(session, 1366, 768)
    game = start_game(session, weston)
    box, _ = wait_for_title(weston, "title")
    weston.key("space", box)
    pressed = time.monotonic()
    racing = wait_until(lambda: shows_a_race(weston.screenshot("race"), box),
                        RACE_START_PAUSE + 10, 0.2)
    check(racing, "space starts a race", "the title screen gone", "still there")
    weston.kill()
    since = time.monotonic()
    status = game.wait_exit(QUIT_WITHIN + 5)
    check(status == 1, "the compositor gone: the exit status", "1",
          f"{status} after {time.monotonic() - since:.1f} s: {game.report()}")
    # The game's own lines: Mesa's EGL loader, which SDL 3 probes on Wayland, and SDL 3 itself
    # say on stderr what they make of the broken connection too.
    lines = [line for line in game.report().splitlines() if line.startswith(GAME_LINE)]
    check(len(lines) == 1 and lines[0].startswith(LOST_REPORT),
          "the compositor gone: the report on stderr", f'one line "{LOST_REPORT}..."',
          game.report() or "nothing")
    print(f"  race from {pressed - game.started_at:.1f} s; {lines[0]}")


# Built beside the scaler (tests/e2e/CMakeLists.txt).
LOST_FIXTURE = "rcg_wayland_lost_fixture"


@stops_its_compositors
def case_weston_lost_with_events_queued(session):
    """The connection broken outside SDL's event pump, with an answer of the compositor's for
    SDL still queued, as a present that waited for the compositor can leave it: the game's next
    taking of events ends in the lost-display report (wayland_lost_fixture.cpp), where SDL's
    pump never returned (libdecor's dispatch loops on what it can no longer dispatch)."""
    weston = Weston(session, 1366, 768)
    env = weston.client_env(SDL_AUDIODRIVER="dummy")
    leak_options = leak_options_on_wayland(session)
    if leak_options:
        env["LSAN_OPTIONS"] = leak_options
    if session.launch.preload:
        env["LD_PRELOAD"] = " ".join(session.launch.preload)
    fixture = os.path.join(os.path.dirname(session.scaler or ""), LOST_FIXTURE)
    check(session.scaler and os.path.exists(fixture), "the fixture is there, beside the scaler",
          fixture, "no such program (run_e2e.py --scaler names the build's scaler)")
    try:
        run = subprocess.run([fixture, str(weston.process.pid)], cwd=session.asset_root("root"),
                             env=env, capture_output=True, text=True, timeout=20)
        status, output = run.returncode, run.stdout + run.stderr
    except subprocess.TimeoutExpired as stopped:  # its output as bytes, whatever run was told
        status, output = None, b"".join(
            part or b"" for part in (stopped.stdout, stopped.stderr)).decode(errors="replace")
    check(status == 0 and LOST_REPORT.split(": ", 1)[1] in output,
          "the connection broken with events queued: the game's report", f'status 0 and '
          f'"{LOST_REPORT.split(": ", 1)[1]}..."', f"status {status} (None: still running after "
          f"20 s): {output.strip() or 'nothing'}")
    print(f"  {output.strip().splitlines()[0]}")


@stops_its_compositors
def case_weston_seatless(session):
    """A compositor without a seat: no crash. Without an X display the game reports that no
    display can show it (status 1); with one it plays there."""
    weston = Weston(session, 1366, 768, headless=True)
    game = start_game(session, weston)
    status = game.wait_exit(15)
    check(status == 1, "seatless, no X display: the exit status", "1 (no signal)",
          f"{status}: {game.report()}")
    check(NO_DISPLAY_REPORT in game.report() and "seat" in game.report(),
          "seatless, no X display: the report", f'"...{NO_DISPLAY_REPORT}...seat..."',
          game.report() or "nothing")
    print(f"  without X: {game.report().strip()}")
    game = start_game(session, weston, {"DISPLAY": session.x.env["DISPLAY"]})
    game.find_window()
    game.quit()
    status = game.wait_exit(5)
    check(status == 0, "seatless, with an X display: the game plays there and quits with 0",
          "0", f"{status}: {game.report()}")


def case_sway(floating):
    """sway with a bar along the top, the window floating (placed by the size it opens at) or
    tiled (sized to its tile): the whole picture shows, clear of the bar."""
    @stops_its_compositors
    def run(session):
        sway = Sway(session, 1366, 768, floating)
        game = start_game(session, sway)
        box, frame = wait_for_title(sway, "title")
        bar = sway.bar_rows
        how = "floating" if floating else "tiled"
        check_whole(sway, box, frame, bar, f"sway 1366x768, {how}, with its bar")
        print(f"  the bar {bar} rows high, the picture at {box}")
        game.quit()
    return run


@contextlib.contextmanager
def pressing(sway, name, timeout):
    """Within the block, `name` is pressed every half second for `timeout` seconds, on one
    virtual keyboard of sway's, there from before the first press to the block's end: a
    client learns of a seat's keyboard only some time after it comes, and SDL 2.26's Wayland
    driver now and then dies of a keyboard that comes and goes (SIGSEGV)."""
    presses = [step for _ in range(int(timeout / PRESS_EVERY)) for step in
               ("-s", str(int(PRESS_EVERY * 1000)), "-k", name)]
    keyboard = subprocess.Popen(["wtype", *presses, "-s", "3600000"],
                                env=sway.client_env(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        yield
    finally:
        stop_process(keyboard)


def score_blend_share(frame, box):
    """The share of blended pixels round the title screen's score, inside the picture at `box`
    (tests/web/sharpness.py's measure, for the area it names on the 480x800 screen)."""
    left, top, right, bottom = box
    across, down = (right - left + 1) / harness.WIDTH, (bottom - top + 1) / harness.HEIGHT
    x0, y0, x1, y1 = sharpness.SCORE_AREA
    pixels = [frame.pixel(x, y)
              for y in range(top + round(y0 * down), top + round(y1 * down))
              for x in range(left + round(x0 * across), left + round(x1 * across))]
    return sharpness.blend_share(pixels)


# The most of the picture's pixels that may differ from the game's own scaling of its screen
# to the picture's size: what the fit cases allow.
MOST_OFF_THE_SCALED_TITLE = 0.001


# Fitted in the output's logical pixels, below the bar and with room for a frame, the picture
# takes 85 to 88 % of a sway output's height at every scale; a window of 800 of the output's
# own pixels, as an unscaled X window would be, takes 52 % of 1536 and 74 % of 1080.
LEAST_SHARE_OF_THE_OUTPUT = 0.8


def check_as_big_as_the_scale_asks(box, output_height, what, frame):
    """The picture as big against the output as at scale 1, not its 480x800 pixels shrunk by
    the output's scale."""
    _, top, _, bottom = box
    share = (bottom - top + 1) / output_height
    check(share >= LEAST_SHARE_OF_THE_OUTPUT, f"{what}: the picture as big as the scale asks",
          f"at least {LEAST_SHARE_OF_THE_OUTPUT:.0%} of the output's height",
          f"{bottom - top + 1} rows, {share:.0%}", frame)


def case_sway_scaled(width, height, scale, off_the_scaled_title):
    """sway with its bar on an output of `width` by `height` pixels at `scale`: the window
    whole, the title screen at the output's own pixels as the game's scaler makes it from its
    480x800 screen (not a smaller picture that the compositor scales up), and a race.
    `off_the_scaled_title(session, frame, box)` tells how much the picture at `box` differs
    from that, and the picture it should be."""
    @stops_its_compositors
    def run(session):
        sway = Sway(session, width, height, scale=scale)
        game = start_game(session, sway, {"DISPLAY": None})
        what = f"sway {width}x{height} at scale {scale}"
        seen = []

        def sharp_title():
            box, frame = wait_for_title(sway, "title")
            seen.append((box, frame, *off_the_scaled_title(session, frame, box)))
            return seen[-1][2] <= MOST_OFF_THE_SCALED_TITLE
        sharp = wait_until(sharp_title, 15, 0.2)
        box, frame, off, wanted = seen[-1]
        check_whole(sway, box, frame, round(sway.bar_rows * scale), what)
        check_as_big_as_the_scale_asks(box, height, what, frame)
        if not sharp:
            session.save(wanted, "title-expected")
        check(sharp, f"{what}: the title screen at the output's pixels",
              f"the screen scaled by the game's scaler to {wanted.width}x{wanted.height}, at "
              f"most {MOST_OFF_THE_SCALED_TITLE:.1%} of the pixels more than 2 off",
              f"{off:.1%} off", frame)
        share = score_blend_share(frame, box)
        print(f"  {what}: the picture at {box}, {off:.2%} of it off the scaled title, "
              f"{share:.1%} blended round the score")
        with pressing(sway, "space", RACE_START_PAUSE + 10):
            racing = wait_until(lambda: shows_a_race(sway.screenshot("race"), box),
                                RACE_START_PAUSE + 10, 0.2)
            state = "running" if game.running() else f"ended ({game.process.returncode})"
            check(racing, f"{what}: space starts a race",
                  f"the road's lane marks within {RACE_START_PAUSE + 10:.0f} s",
                  f"none; the game {state}, its stderr: {game.report() or 'nothing'}")
            game.quit()
    return run

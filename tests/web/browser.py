"""What the browser tests stand on: the unzipped web package served by Python's http.server on
127.0.0.1, a headless Chromium of their own (Debian's chromium and chromium-driver, driven by
python3-selenium) with a fresh profile, the canvas read back pixel by pixel, key presses sent as
the browser's own trusted input, and the sound the page plays read through an analyser tapped
into its audio graph.

`WebGame` offers what the end-to-end tests' `Game` offers (screenshot, key_down, key_up, tap,
hold, running, quit), so their steps (tests/e2e/run_e2e.py) play the browser game as well; with
the keys' names it plays by the keyboard, or by fingers on the page's touch controls on an
emulated phone or tablet (`TouchWebGame`).
Everything started here is stopped by its PID in `finally` blocks.
"""

import base64
import gzip
import http.server
import os
import shutil
import signal
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import harness  # noqa: E402
from harness import HEIGHT, WIDTH, check, fail, wait_until  # noqa: E402
from pictures import Frame  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import NoAlertPresentException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The flags every headless run here uses; no network beyond 127.0.0.1, nothing of a profile kept.
CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--window-size=800,1000",
]
# Headless Chromium lets any page start its sound; a desktop browser waits for the player's
# first key or click. The tests run with the desktop's policy, so that they see that wait.
DESKTOP_AUTOPLAY_POLICY = "--autoplay-policy=document-user-activation-required"

KEYS = {"space": Keys.SPACE, "Left": Keys.LEFT, "Right": Keys.RIGHT, "Up": Keys.UP,
        "Down": Keys.DOWN}

# Before the page's own scripts: an analyser on every audio context, fed by whatever the page
# connects to the speakers, so a test can read how loud the page plays.
AUDIO_TAP = """
(function () {
  var connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target) {
    if (target instanceof AudioDestinationNode) {
      var context = target.context;
      if (!context.rcgTap) {
        context.rcgTap = context.createAnalyser();
        context.rcgTap.fftSize = 2048;
        window.rcgAudioContexts = (window.rcgAudioContexts || []).concat([context]);
      }
      connect.call(this, context.rcgTap);
    }
    return connect.apply(this, arguments);
  };
})();
"""

# Before the page's own scripts, in every frame: what the page does, stamped with
# performance.now(): each present (a putImageData on a canvas), each change of visibility and
# each message taken, each change of an audio context's state, and every error reported on
# the console or left uncaught. At each change of visibility and each message the canvas is
# copied as it is then, before the page's own handlers run.
PAGE_LOG = """
(function () {
  var log = window.rcgLog = {presents: [], visibility: [], messages: [], sound: [],
                             errors: [], canvasAt: []};
  function canvasNow() {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.width) { return ''; }
    var data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    var sum = 0;
    for (var i = 0; i < data.length; i += 4) {
      sum = (sum * 31 + data[i] * 7 + data[i + 1] * 3 + data[i + 2]) % 1000000007;
    }
    return canvas.width + 'x' + canvas.height + ':' + sum;
  }
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    log.presents.push(performance.now());
    return put.apply(this, arguments);
  };
  document.addEventListener('visibilitychange', function () {
    log.visibility.push([performance.now(), document.visibilityState]);
    log.canvasAt.push([performance.now(), document.visibilityState, canvasNow()]);
  });
  window.addEventListener('message', function (event) {
    log.messages.push([performance.now(), JSON.stringify(event.data)]);
    log.canvasAt.push([performance.now(), 'message', canvasNow()]);
  });
  var Context = window.AudioContext;
  if (Context) {
    window.AudioContext = function () {
      var context = new (Function.prototype.bind.apply(Context, [null].concat(
        Array.prototype.slice.call(arguments))))();
      context.addEventListener('statechange', function () {
        log.sound.push([performance.now(), context.state]);
      });
      return context;
    };
    window.AudioContext.prototype = Context.prototype;
  }
  var error = console.error;
  console.error = function () {
    log.errors.push(Array.prototype.join.call(arguments, ' '));
    return error.apply(this, arguments);
  };
  window.addEventListener('error', function (event) { log.errors.push(String(event.message)); });
  window.rcgCanvasNow = canvasNow;
})();
"""

# A game site's page: a paragraph, the game in a frame of the given size (from another
# origin), and enough below it that the page scrolls. It notes the keys it is given.
HOST_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>A game site</title>
<style>body {{ margin: 0; font: 16px sans-serif; background: #fff; }}
#game-frame {{ display: block; border: 0; width: {width}px; height: {height}px; }}
#below {{ height: 2000px; background: #ddd; }}</style></head>
<body><p id="above">A game site's page, with the game in a frame:</p>
<iframe id="game-frame" src="{src}" allow="autoplay; fullscreen"></iframe>
<div id="below">More of the site.</div>
<script>
window.rcgHostKeys = [];
addEventListener('keydown', function (event) {{ rcgHostKeys.push(event.code); }});
</script></body></html>
"""

# Resolves to the loudest sample (on the 16-bit scale) heard over `seconds`.
READ_PEAK = """
var seconds = arguments[0], done = arguments[arguments.length - 1];
var contexts = window.rcgAudioContexts || [];
var peak = 0, buffer = new Float32Array(2048);
var until = performance.now() + seconds * 1000;
(function sample() {
  contexts.forEach(function (context) {
    context.rcgTap.getFloatTimeDomainData(buffer);
    for (var i = 0; i < buffer.length; i++) {
      peak = Math.max(peak, Math.abs(buffer[i]) * 32768);
    }
  });
  if (performance.now() < until) {
    setTimeout(sample, 10);
  } else {
    done(Math.round(peak));
  }
})();
"""

# Before the page's own scripts: a standard gamepad (the Gamepad API's "standard" layout) that
# the page's navigator.getGamepads() reports once rcgGamepad.connect() has plugged it in, with
# the browser's "gamepadconnected" event; rcgGamepad.set() presses or releases a button.
# rcgGamepad.polls counts the page's reads of the plugged-in pad: SDL reads it once a frame once
# the game has opened it.
GAMEPAD_FAKE = """
(function () {
  var pad = {id: 'Test gamepad (STANDARD GAMEPAD)', index: 0, connected: true,
             mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0], buttons: []};
  for (var i = 0; i < 17; i++) {
    pad.buttons.push({pressed: false, touched: false, value: 0});
  }
  var plugged = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true,
    value: function () {
      window.rcgGamepad.polls += plugged ? 1 : 0;
      return plugged ? [pad] : [];
    }});
  window.rcgGamepad = {
    polls: 0,
    connect: function () {
      plugged = true;
      var event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    set: function (button, pressed) {
      pad.buttons[button] = {pressed: pressed, touched: pressed, value: pressed ? 1 : 0};
      pad.timestamp += 1;
    }
  };
})();
"""

# The standard layout's button for each key the game knows: A (south), the D-pad.
GAMEPAD_BUTTONS = {"space": 0, "Up": 12, "Down": 13, "Left": 14, "Right": 15}

# The page's touch button for each key the game knows (its data-code).
TOUCH_BUTTONS = {"space": "Space", "Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft",
                 "Right": "ArrowRight"}

# Screens in CSS pixels, as DevTools emulates them: a phone and a tablet, upright and sideways,
# and a smaller phone upright (or a phone with its browser's bars shown), shorter than the
# canvas and the buttons under it at full width.
PHONE_UPRIGHT, PHONE_SIDEWAYS = (390, 844), (844, 390)
SMALL_PHONE_UPRIGHT = (360, 640)
TABLET_UPRIGHT, TABLET_SIDEWAYS = (820, 1180), (1180, 820)

# Each shown touch button's box in CSS pixels, by its data-code.
READ_TOUCH_BUTTONS = """
var boxes = {};
document.querySelectorAll('.touch-button').forEach(function (button) {
  var r = button.getBoundingClientRect();
  if (r.width > 0 && r.height > 0) {
    boxes[button.dataset.code] = {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                                  width: r.width, height: r.height};
  }
});
return boxes;
"""

READ_CANVAS = """
var canvas = document.getElementById('canvas');
var pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
var rgb = new Uint8Array(canvas.width * canvas.height * 3);
var translucent = 0, blank = 0;
for (var i = 0, j = 0; i < pixels.length; i += 4, j += 3) {
  rgb[j] = pixels[i]; rgb[j + 1] = pixels[i + 1]; rgb[j + 2] = pixels[i + 2];
  translucent += pixels[i + 3] !== 255;
  blank += !(pixels[i] | pixels[i + 1] | pixels[i + 2] | pixels[i + 3]);
}
// Between the game's frames the canvas shows the game's surface as it was last
// presented: every pixel drawn since the last present is on the canvas.
// Unless the canvas was blanked since (a new size), which the next present mends.
var shown = window.Module && Module.rcgCanvasPicture;
var stale = null;
if (shown && shown.canvas === canvas && !shown.whole && shown.image.data.length === pixels.length) {
  var surface = shown.image.data;
  stale = 0;
  for (var p = 0; p < pixels.length; p += 4) {
    stale += pixels[p] !== surface[p] || pixels[p + 1] !== surface[p + 1] ||
             pixels[p + 2] !== surface[p + 2];
  }
}
var text = '';
for (var k = 0; k < rgb.length; k += 0x8000) {
  text += String.fromCharCode.apply(null, rgb.subarray(k, k + 0x8000));
}
return [canvas.width, canvas.height, btoa(text), translucent, blank, stale];
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Server:
    """http.server on 127.0.0.1 and a free port, serving one directory, in a thread."""

    def __init__(self, directory):
        handler = lambda *a, **k: QuietHandler(*a, directory=directory, **k)  # noqa: E731
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def chromium_options(user_data_dir, extra_flags=()):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS + [f"--user-data-dir={user_data_dir}"] + list(extra_flags):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return options


def start_chromium(user_data_dir, log_path, extra_flags=()):
    service = Service(CHROMEDRIVER, log_path=log_path)
    return webdriver.Chrome(service=service, options=chromium_options(user_data_dir, extra_flags))


def descendants(pid):
    """The PIDs of every process below `pid`, read from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def stop_chromium(driver):
    """Quits through chromedriver, then kills by PID whatever of chromedriver and the
    Chromium it started is still there."""
    process = driver.service.process
    started = descendants(process.pid)
    try:
        driver.quit()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)
        for pid in started:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def unpack(zip_path, into):
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)
    return into


class Keyboard:
    """Key presses as the browser's own trusted input events, to whatever the page does with
    them."""

    def __init__(self, driver):
        self.driver = driver

    def key_down(self, key):
        ActionChains(self.driver).key_down(KEYS[key]).perform()

    def key_up(self, key):
        ActionChains(self.driver).key_up(KEYS[key]).perform()

    def tap(self, key):
        ActionChains(self.driver).key_down(KEYS[key]).key_up(KEYS[key]).perform()

    def hold(self, key, seconds):
        self.key_down(key)
        try:
            time.sleep(seconds)
        finally:
            self.key_up(key)


class Gamepad(Keyboard):
    """The page's fake standard gamepad in place of the keyboard: the keys' names press the
    buttons that stand for them."""

    def connect(self):
        """Plugs the pad in and waits until the game has taken it up (reads it every frame): a
        button pressed and released before that is not the game's to see."""
        self.driver.execute_script("rcgGamepad.connect()")
        check(wait_until(lambda: self.driver.execute_script("return rcgGamepad.polls") >= 5, 10,
                         0.05),
              "the game takes up the gamepad plugged in", "its state read every frame within 10 s",
              f"read {self.driver.execute_script('return rcgGamepad.polls')} times")

    def key_down(self, key):
        self.driver.execute_script("rcgGamepad.set(arguments[0], true)", GAMEPAD_BUTTONS[key])

    def key_up(self, key):
        self.driver.execute_script("rcgGamepad.set(arguments[0], false)", GAMEPAD_BUTTONS[key])

    def tap(self, key):
        # Held over a few frames: the game samples the gamepad once a frame.
        self.hold(key, 0.1)


class TouchScreen(Keyboard):
    """Fingers on the page's touch controls in place of the keyboard, through DevTools' touch
    emulation: a key's name puts a finger on the middle of its button (key_down) or lifts it
    (key_up); the fingers put down and not lifted are on the screen together."""

    def __init__(self, *args, **kwargs):
        self.fingers = {}  # key name -> its touch point
        self.next_finger = 1
        super().__init__(*args, **kwargs)

    def touch(self, kind, points):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": kind, "touchPoints": points})

    def finger_down(self, x, y):
        """A finger at (x, y) CSS pixels of the viewport, with the fingers already down; its
        touch point."""
        point = {"x": x, "y": y, "id": self.next_finger}
        self.next_finger += 1
        self.touch("touchStart", list(self.fingers.values()) + [point])
        return point

    def finger_up(self, point):
        self.touch("touchEnd", [point])

    def touch_at(self, x, y):
        self.finger_up(self.finger_down(x, y))

    def button_middle(self, key):
        box = self.driver.execute_script(READ_TOUCH_BUTTONS).get(TOUCH_BUTTONS[key])
        check(box is not None, f"the touch button for {key}", "shown", "hidden or missing")
        return box["left"] + box["width"] / 2, box["top"] + box["height"] / 2

    def key_down(self, key):
        if key not in self.fingers:
            self.fingers[key] = self.finger_down(*self.button_middle(key))

    def key_up(self, key):
        if key in self.fingers:
            self.finger_up(self.fingers.pop(key))

    def tap(self, key):
        self.key_down(key)
        self.key_up(key)


class WebGame(Keyboard):
    """The game in one Chromium tab."""

    def __init__(self, session, site_dir, bits_per_second=None, gamepad=False, frame=None,
                 screen=None):
        """With `bits_per_second`, the tab's network is throttled to that rate (both ways, 40 ms
        latency) from before the page is fetched. With `gamepad`, the page has the fake gamepad
        (not yet plugged in). With `frame` (width, height), the tab shows a game site's page
        (HOST_PAGE, served from another origin) that frames the game at that size, and the
        driver works in the frame (in_host() for the host page). With `screen` (width, height),
        the tab is a phone or a tablet of that size in CSS pixels, with a touch screen, from
        before the page is fetched."""
        self.session = session
        self.server = Server(site_dir)
        self.host = None
        self.profile = tempfile.mkdtemp(prefix="profile-", dir=session.temp)
        # The frame from another origin runs in the host page's renderer, so that the scripts
        # added before the page's own run in it too; it stays cross-origin all the same.
        flags = [DESKTOP_AUTOPLAY_POLICY] + (["--disable-site-isolation-trials"] if frame else [])
        try:
            super().__init__(start_chromium(self.profile,
                                            os.path.join(session.temp, "chromedriver.log"),
                                            flags))
        except BaseException:
            self.server.stop()
            raise
        try:
            self.driver.set_script_timeout(30)
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": PAGE_LOG})
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": AUDIO_TAP})
            if gamepad:
                self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": GAMEPAD_FAKE})
            if screen:
                self.emulate_screen(*screen)
                self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                            {"enabled": True, "maxTouchPoints": 5})
            if bits_per_second:
                self.driver.execute_cdp_cmd("Network.enable", {})
                self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                    "offline": False, "latency": 40, "downloadThroughput": bits_per_second / 8,
                    "uploadThroughput": bits_per_second / 8})
            if frame:
                self.open_host_page(*frame)
            else:
                self.driver.get(self.server.url)
        except BaseException:
            self.quit()
            raise
        self.audio = PageAudio(self)

    def open_host_page(self, width, height):
        host_dir = tempfile.mkdtemp(prefix="host-", dir=self.session.temp)
        # localhost and 127.0.0.1 on two ports: two origins, as a site and its game's host.
        src = self.server.url.replace("127.0.0.1", "localhost")
        with open(os.path.join(host_dir, "index.html"), "w") as page:
            page.write(HOST_PAGE.format(width=width, height=height, src=src))
        self.host = Server(host_dir)
        self.driver.get(self.host.url)
        self.in_frame()

    def in_frame(self):
        """The driver's scripts and screenshots work in the game's frame from now on."""
        self.driver.switch_to.default_content()
        self.driver.switch_to.frame(self.driver.find_element("id", "game-frame"))

    def in_host(self):
        """The driver's scripts work in the host page from now on."""
        self.driver.switch_to.default_content()

    def log(self, what):
        """One list of what PAGE_LOG notes in the current page."""
        return self.driver.execute_script("return rcgLog[arguments[0]]", what)

    # -- the page

    def running(self):
        return self.exit_status() is None

    def emulate_screen(self, width, height):
        """A phone's or a tablet's viewport of `width` x `height` CSS pixels, turned whichever
        way that makes it."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": True,
            "screenOrientation": {"type": "portraitPrimary" if height > width else
                                  "landscapePrimary", "angle": 0 if height > width else 90}})

    def touch_buttons(self):
        """The touch buttons shown, by their data-code, with their boxes in CSS pixels."""
        return self.driver.execute_script(READ_TOUCH_BUTTONS)

    def exit_status(self):
        """The game's exit status once it has ended (the page records it), else None."""
        status = self.driver.execute_script(
            "return document.getElementById('game').dataset.exitStatus")
        return None if status is None else int(status)

    def report(self):
        return self.driver.execute_script("return document.getElementById('report').textContent")

    def alert_text(self, timeout):
        """The text of the alert the page shows, accepted; None when none comes."""
        def alert():
            try:
                return self.driver.switch_to.alert
            except NoAlertPresentException:
                return None
        box = wait_until(alert, timeout, 0.1)
        if box is None:
            return None
        text = box.text
        box.accept()
        return text

    def script(self, source, *args):
        return self.driver.execute_script(source, *args)

    def quit(self):
        if self.server is None:
            return
        try:
            stop_chromium(self.driver)
        finally:
            self.server.stop()
            self.server = None
            if self.host:
                self.host.stop()
                self.host = None

    stop = quit

    # -- the canvas

    def find_canvas(self, timeout=30):
        """Waits for the game to draw its first frame."""
        def drawn():
            frame = self.frame()
            return frame if any(frame.data[i] for i in range(0, len(frame.data), 997)) else None
        frame = wait_until(drawn, timeout, 0.1)
        if frame is None:
            fail("the game draws on the canvas",
                 f"a frame on the 480 x 800 canvas within {timeout} s", "a blank canvas",
                 self.screenshot("blank"))
        return frame

    def frame_drawn(self):
        """Whether the game has drawn on the canvas, from one row of it (cheap to ask often)."""
        return self.driver.execute_script(
            "var canvas = document.getElementById('canvas');"
            "var row = canvas.getContext('2d').getImageData(0, 0, canvas.width, 1).data;"
            "return row.some(function (value, i) { return i % 4 !== 3 && value > 0; });")

    def frame(self):
        width, height, data, translucent, blank, stale = self.driver.execute_script(READ_CANVAS)
        frame = Frame(width, height, base64.b64decode(data), time.monotonic())
        harness.pause_after_screenshot()
        check((width, height) == (WIDTH, HEIGHT), "the canvas size", f"{WIDTH} x {HEIGHT}",
              f"{width} x {height}")
        # Once the game has drawn (a canvas it has not drawn on yet is blank), the page behind
        # would show through any pixel that is not opaque.
        check(translucent == 0 or blank == width * height, "the canvas",
              "opaque in every pixel (or blank, before the game's first frame)",
              f"{translucent} pixels less than opaque, {blank} of them blank", frame)
        check(stale in (None, 0), "the canvas", "the game's picture as last presented",
              f"{stale} pixels other than the game's surface", frame)
        return frame

    def screenshot(self, label):
        """The canvas as drawn, saved under `label`."""
        frame = self.frame()
        self.session.save(frame, label)
        return frame

    def page_screenshot(self, label):
        path = self.session.next_path(label)
        self.driver.save_screenshot(path)
        return path


class PageAudio:
    """How loud the page plays, through the analysers AUDIO_TAP put on its audio contexts."""

    def __init__(self, game):
        self.game = game

    def states(self):
        return self.game.script(
            "return (window.rcgAudioContexts || []).map(function (c) { return c.state; })")

    def sdl_context_state(self):
        """The state of the audio context the game's audio library opened, or None."""
        return self.game.script(
            "return window.Module && Module.SDL2 && Module.SDL2.audioContext ? "
            "Module.SDL2.audioContext.state : null")

    def peak_during(self, seconds):
        return self.game.driver.execute_async_script(READ_PEAK, seconds)


class WebSession(harness.Session):
    """One test: a temporary directory, the unzipped package (and variants of it), and the
    browsers started. Leaves nothing behind but the screenshots under the artifacts
    directory."""

    def __init__(self, package_zip, assets_dir, artifacts_dir, file_packager):
        super().__init__(None, assets_dir, artifacts_dir)
        self.package_zip = package_zip
        self.file_packager = file_packager
        self.site = None

    def __enter__(self):
        shutil.rmtree(self.artifacts_dir, ignore_errors=True)
        os.makedirs(self.artifacts_dir)
        self.temp = tempfile.mkdtemp(prefix="rcg-web-")
        self.site = unpack(self.package_zip, os.path.join(self.temp, "site"))
        return self

    def __exit__(self, *exc):
        try:
            for game in self.games:
                game.quit()
        finally:
            shutil.rmtree(self.temp, ignore_errors=True)
        return False

    def package_sizes(self):
        """The size of each file in the package, by its name."""
        with zipfile.ZipFile(self.package_zip) as archive:
            return {info.filename: info.file_size for info in archive.infolist()}

    def next_path(self, label):
        self.shots += 1
        return os.path.join(self.artifacts_dir, f"{self.shots:03d}-{label}.png")

    def site_without(self, name):
        """A copy of the package whose asset data leaves out assets/`name`, packed again with
        emscripten's file packager and gzip-compressed as the build packs it."""
        site = os.path.join(self.temp, f"site-without-{name.replace('/', '-')}")
        shutil.copytree(self.site, site)
        assets = os.path.join(self.temp, "assets-" + os.path.basename(site))
        shutil.copytree(self.assets_dir, assets)
        os.remove(os.path.join(assets, name))
        subprocess.run([sys.executable, self.file_packager, "racing-car-game.data",
                        "--preload", f"{assets}@/assets", "--js-output=racing-car-game-data.js",
                        "--no-node"], cwd=site, check=True, capture_output=True, timeout=120)
        data = os.path.join(site, "racing-car-game.data")
        with open(data, "rb") as packed, open(data + ".gz", "wb") as out:
            out.write(gzip.compress(packed.read(), compresslevel=9, mtime=0))
        os.remove(data)
        return site

    def open_game(self, site=None, bits_per_second=None):
        game = WebGame(self, site or self.site, bits_per_second)
        self.games.append(game)
        return game

    def open_touch_game(self, screen):
        """The game on a phone or a tablet of `screen` (width, height) CSS pixels, played by
        touch alone."""
        game = TouchWebGame(self, self.site, screen=screen)
        self.games.append(game)
        return game

    def open_framed_game(self, width, height):
        """The game in a frame of `width` x `height` on a game site's page (WebGame)."""
        game = WebGame(self, self.site, frame=(width, height))
        self.games.append(game)
        return game

    def open_gamepad_game(self):
        """The game played with the fake gamepad alone, plugged in once the title screen is
        drawn."""
        game = GamepadWebGame(self, self.site, gamepad=True)
        self.games.append(game)
        return game


class GamepadWebGame(Gamepad, WebGame):
    """The game in one Chromium tab, played with the fake gamepad."""


class TouchWebGame(TouchScreen, WebGame):
    """The game in one Chromium tab on an emulated touch screen, played by touch."""


__all__ = ["Keyboard", "WebSession", "WebGame", "check", "fail", "wait_until"]

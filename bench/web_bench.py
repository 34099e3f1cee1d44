#!/usr/bin/env python3
"""Browser benchmark: the web package in headless Chromium, over 10 s of racing.

Usage: web_bench.py --package ZIP [--seconds 10]

Every frame the game presents is a putImageData on the page's canvas; a script that runs
before the page's own stamps each one with performance.now(). From those stamps: frames per
second and the error of each frame interval against 1000/60 ms (p50, p99, max), counting
the present that ends each loop iteration (a crash or a pile-up presents in the middle of
its frame too) and leaving out the 4 s race start and 1 s crash pauses, the interval before
each and the frames of the 50 ms after each (see loop_presents and race_intervals). The page's CPU comes from /proc: the
renderer process that runs the game (and every Chromium process together), plus the busy time
of the tab's main thread from the DevTools metrics, over the half-second spans in which the
game raced. The car is held at the left edge, and Space is pressed once the title screen is
back after a crash (see TitleWatch), so a crash is followed by the next race at once. The load
time is the stamp of the first title frame, counted from the start of the navigation.

Beside the game, in a Chromium of its own run at the same time, the peer: a plain page that
draws a 480 x 800 picture on its canvas in each requestAnimationFrame. Its frame rate and its
renderer's CPU over the same spans are the yardstick. A second run races the game beside
the same page with a sound node playing a quiet tone as the game's sound does (a
ScriptProcessorNode of 1024 sample frames and 2 channels, the browser's longer output buffer):
the game's CPU against it is reported for information, to tell what the game's sound costs
apart. For the game and the plain page, every display refresh is
stamped too (a callback of the page's own at each animation frame), and each present is given
the refresh it is drawn at (the one whose callbacks it was made in, else the next): a refresh
during racing with no new picture repeats the one before. After the race, the game's renderer
CPU over 5 s with another tab in front (the page hidden), from 1 s after that tab came there
(the game's renderer: the one that has run the race, not the other tab's).
Before it, in a Chromium of its own, the share of blended pixels round the score on the title
screen at devicePixelRatio 1, 2 and 3 (tests/web/sharpness.py).

A second run starts Chromium with --disable-frame-rate-limit, which lets the page's animation
frames run as fast as they can, as on a screen of a high refresh rate: the game's own rate
must not follow them. It stamps the presents only, not every refresh: a callback of the
bench's at each refresh would have the browser draw the page at each, a hundred times a
second or more, as a player's page is not drawn.

Prints the runs' figures and RESULT lines (figure, measured, target, verdict) for
scripts/bench's table. A missed target is reported, not failed.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "web"))
import browser  # noqa: E402
import sharpness  # noqa: E402

BUDGET_MS = 1000.0 / 60
PAUSE_MS = 250.0
SETTLE_MS = 50.0
MERGE_MS = BUDGET_MS / 2
SPAN_S = 0.5
# A crash's pause is 1 s, a race's start 4 s.
LONGEST_CRASH_PAUSE_MS = 2500.0
HIDDEN_SETTLE_S = 1.0

# Stamps every present, and (where window.rcgEveryRefresh is set) every display refresh with
# the moment its animation frame callbacks start (a callback of its own, requested anew in
# each). A present made inside an animation frame callback is marked with that refresh: it is
# drawn at it; any other present is drawn at the next refresh whose callbacks start after it.
# A callback at every refresh has the browser draw the page at each: with the frame-rate limit
# off, a hundred times a second or more, which a player's page is not.
STAMP_PRESENTS = """
window.rcgPresents = [];
window.rcgPresentRefresh = [];
window.rcgRefreshes = [];
(function () {
  var refresh = -1;
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    window.rcgPresents.push(performance.now());
    window.rcgPresentRefresh.push(refresh);
    return put.apply(this, arguments);
  };
  var request = window.requestAnimationFrame.bind(window);
  var after = new MessageChannel();
  after.port1.onmessage = function () { refresh = -1; };
  // Every callback of one refresh gets the same time: it names the refresh.
  function during(time) {
    refresh = time;
    after.port2.postMessage(0);  // a task, after the refresh's drawing
  }
  window.requestAnimationFrame = function (callback) {
    return request(function (time) {
      during(time);
      callback(time);
    });
  };
  if (!window.rcgEveryRefresh) {
    return;
  }
  (function observe() {
    request(function (time) {
      window.rcgRefreshes.push([time, performance.now()]);
      during(time);
      observe();
    });
  })();
})();
"""

# The peer: a plain page that draws a 480 x 800 picture on its canvas in each animation frame,
# as a page of an ordinary game does (a new picture each time: a band moves down it).
PLAIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>Plain page</title>
<style>html, body { margin: 0; background: #16181c; }
canvas { display: block; margin: 0 auto; width: 480px; height: 800px; }</style></head>
<body><canvas id="canvas" width="480" height="800"></canvas>
<script>
var canvas = document.getElementById('canvas');
var context = canvas.getContext('2d');
var picture = context.createImageData(480, 800);
var pixels = new Uint32Array(picture.data.buffer);
var row = 0;
(function draw() {
  requestAnimationFrame(function () {
    pixels.fill(0xff808080);
    pixels.fill(0xffffffff, row * 480, Math.min(800, row + 40) * 480);
    row = (row + 7) % 800;
    context.putImageData(picture, 0, 0);
    draw();
  });
})();
</script></body></html>
"""

# The plain page with a sound of its own: a tone made in a ScriptProcessorNode's callback, in
# blocks as long as the game's, in an audio context that asks for the same output buffer.
TONE = """<script>
var audio = new AudioContext({latencyHint: 'playback'});
var tone = audio.createScriptProcessor(1024, 0, 2);
var phase = 0;
tone.onaudioprocess = function (event) {
  var left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
  for (var i = 0; i < left.length; i++) {
    phase += 2 * Math.PI * 440 / audio.sampleRate;
    left[i] = right[i] = 0.05 * Math.sin(phase);
  }
};
tone.connect(audio.destination);
document.addEventListener('keydown', function () { audio.resume(); }, true);
</script></body></html>
"""
PLAIN_PAGE_WITH_SOUND = PLAIN_PAGE.replace("</body></html>\n", TONE)

COUNT_ANIMATION_FRAMES = """
var seconds = arguments[0], done = arguments[arguments.length - 1];
var count = 0, start = performance.now();
(function tick(now) {
  if (now - start >= seconds * 1000) { done(count / ((now - start) / 1000)); return; }
  count++;
  requestAnimationFrame(tick);
})(start);
"""

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def process_type(pid):
    """Chromium's kind of process ("browser", "renderer", "gpu-process", ...), or None for a
    process that is not Chromium's. Chromium rewrites its command line into one string."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            line = f.read().replace(b"\0", b" ")
    except OSError:
        return None
    if b"chromium" not in line.split(b" ")[0]:
        return None
    kind = line.split(b"--type=", 1)
    return kind[1].split(b" ")[0].decode() if len(kind) == 2 else "browser"


class Processes:
    """The CPU of the renderer processes and of all of Chromium, read from /proc."""

    def __init__(self, driver):
        self.root = driver.service.process.pid

    def busiest_renderer(self):
        """The renderer that has used the most CPU so far: after a race, the game page's (a
        new tab's renderer, or the spare one Chromium keeps started, has used next to none)."""
        used = {}
        for pid in browser.descendants(self.root):
            if process_type(pid) == "renderer":
                try:
                    used[pid] = cpu_seconds(pid)
                except OSError:
                    continue
        return max(used, key=used.get)

    def sample(self):
        renderer = total = 0.0
        for pid in browser.descendants(self.root):
            kind = process_type(pid)
            try:
                seconds = cpu_seconds(pid)
            except OSError:
                continue
            if kind is not None:
                total += seconds
            if kind == "renderer":
                renderer += seconds
        return renderer, total


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def loop_presents(stamps):
    """The stamps of the presents that end a loop iteration. A crash, and each pile-up of
    two traffic cars, also presents its picture in the middle of a frame: those come less
    than MERGE_MS before the present that ends their iteration, so of presents closer than
    that only the last is kept. (The one frame that follows an overrun presents after only
    its work, too, and counts with the overrun as one long frame.)"""
    kept = []
    for stamp in stamps:
        if kept and stamp - kept[-1] < MERGE_MS:
            kept[-1] = stamp
        else:
            kept.append(stamp)
    return kept


def race_intervals(stamps):
    """Loop iteration intervals in ms, without the pauses, the interval before each and
    those that start within SETTLE_MS after one."""
    stamps = loop_presents(stamps)
    kept = []
    settle_until = -1.0
    for i, (a, b) in enumerate(zip(stamps, stamps[1:])):
        if b - a > PAUSE_MS:
            if kept and kept[-1][0] == i - 1:
                kept.pop()
            settle_until = b + SETTLE_MS
        elif a >= settle_until:
            kept.append((i, b - a))
    return [interval for _, interval in kept]


def shown_refreshes(stamps, marks, refreshes):
    """The index of the refresh each present is drawn at: the refresh whose callbacks it was
    made in, else the first refresh whose callbacks start after it."""
    index = {time: i for i, (time, _) in enumerate(refreshes)}
    shown, j = [], 0
    for stamp, mark in zip(stamps, marks):
        if mark >= 0 and mark in index:
            shown.append(index[mark])
            continue
        while j < len(refreshes) and refreshes[j][1] <= stamp:
            j += 1
        shown.append(j)
    return shown


def repeated_refreshes(stamps, marks, refreshes):
    """Of the refreshes during racing (between presents less than PAUSE_MS apart, from SETTLE_MS
    after a pause on), how many show the picture of the refresh before again: (repeated,
    all)."""
    shown = shown_refreshes(stamps, marks, refreshes)
    repeated = counted = 0
    settle_until = -1.0
    for (a, ra), (b, rb) in zip(zip(stamps, shown), zip(stamps[1:], shown[1:])):
        if b - a > PAUSE_MS:
            settle_until = b + SETTLE_MS
            continue
        if a < settle_until or rb <= ra:
            continue
        repeated += rb - ra - 1
        counted += rb - ra
    return repeated, counted


class TitleWatch:
    """Tells from the presents when the title screen has come back after a crash: the crash's
    pause (no present for 1 s) has ended and the presents go on. Space is sent only then, as a
    player presses it, and never in a race: a key sent through DevTools holds the page's thread
    up to about 20 ms, and a wait whose deadline falls in it ends late."""

    def __init__(self, seen):
        self.seen = seen
        self.last = None

    def shown(self, stamps):
        self.seen += len(stamps)
        crashed = False
        for stamp in stamps:
            if self.last is not None and PAUSE_MS < stamp - self.last < LONGEST_CRASH_PAUSE_MS:
                crashed = True
            self.last = stamp
        return crashed


class Tab:
    """One Chromium of its own showing `url`, its presents stamped."""

    def __init__(self, url, flags, every_refresh=True):
        self.profile = tempfile.mkdtemp(prefix="rcg-bench-profile-")
        self.driver = browser.start_chromium(self.profile, os.devnull, flags)
        try:
            self.driver.set_script_timeout(30)
            watch = "window.rcgEveryRefresh = %s;" % ("true" if every_refresh else "false")
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": watch + STAMP_PRESENTS})
            self.driver.execute_cdp_cmd("Performance.enable", {})
            self.driver.get(url)
            self.processes = Processes(self.driver)
        except BaseException:
            self.stop()
            raise

    def presents_since(self, first):
        return self.driver.execute_script("return rcgPresents.slice(arguments[0])", first)

    def stamps(self, first=0):
        return self.driver.execute_script(
            "return [rcgPresents.slice(arguments[0]), rcgPresentRefresh.slice(arguments[0]), "
            "rcgRefreshes]", first)

    def renderer_cpu_while_hidden(self, seconds):
        """The share of a core the game page's renderer uses while another tab is in front,
        from a second after it came there (the other tab's renderer is not counted)."""
        tab = self.driver.current_window_handle
        game = self.processes.busiest_renderer()
        self.driver.switch_to.new_window("tab")
        try:
            time.sleep(HIDDEN_SETTLE_S)
            before = cpu_seconds(game)
            start = time.monotonic()
            time.sleep(seconds)
            return 100 * (cpu_seconds(game) - before) / (time.monotonic() - start)
        finally:
            self.driver.close()
            self.driver.switch_to.window(tab)

    def stop(self):
        try:
            browser.stop_chromium(self.driver)
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def run(site, seconds, flags, label, peer_url=None, every_refresh=True, hidden=True):
    server = browser.Server(site)
    peer = None
    try:
        tab = Tab(server.url, flags, every_refresh)
    except BaseException:
        server.stop()
        raise
    try:
        if peer_url:
            peer = Tab(peer_url, flags)
        driver = tab.driver
        keys = browser.Keyboard(driver)
        browser.wait_until(lambda: driver.execute_script("return rcgPresents.length") > 0, 30)
        load_ms = driver.execute_script("return rcgPresents[0]")
        time.sleep(1.0)
        animation_rate = driver.execute_async_script(COUNT_ANIMATION_FRAMES, 2.0)

        # The peer is sent the same keys and probed the same way as the game, so that what
        # the measuring costs each renderer is in both figures alike.
        keyboards = [keys] + ([browser.Keyboard(peer.driver)] if peer else [])
        for each in keyboards:
            each.tap("space")
            each.key_down("Left")
        time.sleep(4.5)
        processes = tab.processes
        first = driver.execute_script("return rcgPresents.length")
        peer_first = peer.driver.execute_script("return rcgPresents.length") if peer else 0
        raced = cpu_page = cpu_all = busy = cpu_peer = 0.0
        previous = (time.monotonic(), *processes.sample(), task_seconds(driver), first,
                    peer.processes.sample()[0] if peer else 0.0)
        title = TitleWatch(first)
        peer_seen = peer_first
        deadline = time.monotonic() + seconds * 4
        while raced < seconds and time.monotonic() < deadline:
            time.sleep(SPAN_S)
            if title.shown(tab.presents_since(title.seen)):
                for each in keyboards:  # the next race
                    each.tap("space")
            now = (time.monotonic(), *processes.sample(), task_seconds(driver),
                   title.seen, peer.processes.sample()[0] if peer else 0.0)
            if peer:
                task_seconds(peer.driver)
                peer_seen += len(peer.presents_since(peer_seen))
            span = now[0] - previous[0]
            if now[4] - previous[4] >= 0.9 * span * 60:  # frames all through: a race
                raced += span
                cpu_page += now[1] - previous[1]
                cpu_all += now[2] - previous[2]
                busy += now[3] - previous[3]
                cpu_peer += now[5] - previous[5]
            previous = now
        for each in keyboards:
            each.key_up("Left")
        stamps, marks, refreshes = tab.stamps(first)
        if peer:
            peer_stamps, peer_marks, peer_refreshes = peer.stamps(peer_first)
        hidden_cpu = tab.renderer_cpu_while_hidden(5.0) if hidden else None
    finally:
        tab.stop()
        if peer:
            peer.stop()
        server.stop()

    repeated, shown = repeated_refreshes(stamps, marks, refreshes)
    intervals = race_intervals(stamps)
    errors = [abs(i - BUDGET_MS) for i in intervals]
    fps = len(intervals) / (sum(intervals) / 1000)
    figures = {
        "label": label, "load_ms": load_ms, "animation_rate": animation_rate, "fps": fps,
        "p50": percentile(errors, 0.50), "p99": percentile(errors, 0.99), "max": max(errors),
        "frames": len(intervals), "raced": raced, "page": 100 * cpu_page / raced,
        "all": 100 * cpu_all / raced, "main": 100 * busy / raced,
        "repeated": repeated, "shown": shown, "hidden_cpu": hidden_cpu,
    }
    if peer:
        peer_intervals = [b - a for a, b in zip(peer_stamps, peer_stamps[1:])]
        peer_repeated, peer_shown = repeated_refreshes(peer_stamps, peer_marks, peer_refreshes)
        figures.update({
            "peer_fps": len(peer_intervals) / (sum(peer_intervals) / 1000),
            "peer_cpu": 100 * cpu_peer / raced, "peer_repeated": peer_repeated,
            "peer_shown": peer_shown})
        print(f"{label}, {peer_url} beside it: {figures['peer_fps']:.2f} FPS; "
              f"{peer_repeated} of {peer_shown} refreshes repeated; renderer CPU "
              f"{figures['peer_cpu']:.1f} % of a core")
    refreshes_seen = (f"{repeated} of {shown} refreshes during racing repeated the picture "
                      "before" if every_refresh else "the refreshes not watched")
    hidden_seen = (f"hidden behind another tab, the game's renderer CPU {hidden_cpu:.1f} % of a "
                   "core" if hidden else "not read hidden")
    print(f"{label}: {figures['frames']} race frame intervals over {raced:.1f} s of racing; "
          f"{fps:.2f} FPS; interval error p50 {figures['p50']:.2f} ms, p99 "
          f"{figures['p99']:.2f} ms, max {figures['max']:.2f} ms; renderer CPU "
          f"{figures['page']:.1f} % of a core (main thread busy {figures['main']:.1f} %), all "
          f"of Chromium {figures['all']:.1f} %; animation frames {animation_rate:.0f} a second; "
          f"first title frame {load_ms:.0f} ms after the navigation started; "
          f"{refreshes_seen}; {hidden_seen}")
    return figures


def sharpness_shares(site):
    """The blend share round the score on the title screen at devicePixelRatio 1, 2 and 3, in %
    (tests/web/sharpness.py)."""
    server = browser.Server(site)
    try:
        tab = Tab(server.url, [])
    except BaseException:
        server.stop()
        raise
    try:
        browser.wait_until(lambda: tab.driver.execute_script("return rcgPresents.length") > 0,
                           30)
        time.sleep(1.0)  # the title screen's picture, whole
        return {ratio: 100 * sharpness.score_blend_share(tab.driver, ratio)[0]
                for ratio in (1, 2, 3)}
    finally:
        tab.stop()
        server.stop()


def cpu_ratio(figures):
    """The game's renderer CPU over its peer's in the same run."""
    return figures["page"] / max(0.1, figures["peer_cpu"])


def result(figure, measured, target, met):
    verdict = "info" if met is None else ("met" if met else "MISSED")
    print(f"RESULT\t{figure}\t{measured}\t{target}\t{verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--package", required=True, help="the web zip")
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="rcg-bench-site-") as site, \
            tempfile.TemporaryDirectory(prefix="rcg-bench-plain-") as plain:
        with zipfile.ZipFile(args.package) as archive:
            archive.extractall(site)
            sizes = {info.filename: info.file_size for info in archive.infolist()}
        with open(os.path.join(plain, "index.html"), "w") as page:
            page.write(PLAIN_PAGE)
        with open(os.path.join(plain, "sound.html"), "w") as page:
            page.write(PLAIN_PAGE_WITH_SOUND)
        plain_server = browser.Server(plain)
        try:
            shares = sharpness_shares(site)
            normal = run(site, args.seconds, [], "browser", plain_server.url)
            # A run of its own, so that a third browser does not weigh on the first's figures.
            toned = run(site, args.seconds, [], "browser beside the plain page with a tone",
                        plain_server.url + "sound.html", hidden=False)
            # Without a callback of the bench's at every refresh: see STAMP_PRESENTS.
            unlimited = run(site, args.seconds, ["--disable-frame-rate-limit"],
                            "browser, animation frames unlimited", every_refresh=False)
        finally:
            plain_server.stop()

    fps = normal["fps"]
    result("browser: loop iterations a second (performance.now() of their presents; the plain "
           "page's beside it)", f"{fps:.2f} FPS ({normal['peer_fps']:.2f})",
           "60.00 ± 0.05 FPS", abs(fps - 60) <= 0.05)
    share = normal["repeated"] / max(1, normal["shown"])
    result("browser: refreshes during racing that repeat the picture before (the plain page's)",
           f"{normal['repeated']} of {normal['shown']} ({normal['peer_repeated']} of "
           f"{normal['peer_shown']})", "at most 1 in 1,000", share <= 0.001)
    ratio = cpu_ratio(normal)
    result("browser: renderer CPU racing against the plain page's in the same run",
           f"{normal['page']:.1f} % against {normal['peer_cpu']:.1f} % of a core: "
           f"{ratio:.2f} times", "at most 1.2 times", ratio <= 1.2)
    result("browser: renderer CPU racing against the plain page's playing a tone, in a run of "
           "their own", f"{toned['page']:.1f} % against {toned['peer_cpu']:.1f} % of a core: "
           f"{cpu_ratio(toned):.2f} times", "-", None)
    result("browser: the game's renderer CPU hidden behind another tab (5 s after a race)",
           f"{normal['hidden_cpu']:.1f} % of a core", "next to none (< 1 %)",
           normal["hidden_cpu"] < 1.0)
    result("browser: frame interval error", f"p50 {normal['p50']:.2f} ms, p99 "
           f"{normal['p99']:.2f} ms, max {normal['max']:.2f} ms", "p99 <= 4 ms",
           normal["p99"] <= 4)
    result("browser: page CPU racing (renderer process; its main thread busy; all of Chromium)",
           f"{normal['page']:.1f} % of a core; {normal['main']:.1f} %; {normal['all']:.1f} %", "-",
           None)
    fast = unlimited["fps"]
    result(f"browser: the same with animation frames unlimited "
           f"({unlimited['animation_rate']:.0f} a second instead of "
           f"{normal['animation_rate']:.0f})",
           f"{fast:.2f} FPS, p99 {unlimited['p99']:.2f} ms", "60.0 ± 0.5 FPS, not more",
           abs(fast - 60) <= 0.5 and fast <= 60.05)
    result("browser: blended pixels round the score on the title screen at devicePixelRatio "
           "1, 2, 3", ", ".join(f"{shares[r]:.1f} %" for r in (1, 2, 3)),
           "2 and 3 at most 0.5 points above 1",
           max(shares[2], shares[3]) <= shares[1] + 0.5)
    result("browser: load time to the first title frame (127.0.0.1)",
           f"{normal['load_ms']:.0f} ms", "-", None)
    wasm = sizes["racing-car-game.wasm.gz"]
    data = sizes["racing-car-game.data.gz"]
    total = sum(sizes.values())
    result("browser: wasm + data, gzip-compressed", f"{(wasm + data) / 1e6:.2f} MB (wasm {wasm / 1e6:.2f}, data "
           f"{data / 1e6:.2f}; the whole page {total / 1e6:.2f}, zipped "
           f"{os.path.getsize(args.package) / 1e6:.2f})", "< 8 MB", wasm + data < 8e6)
    return 0


if __name__ == "__main__":
    sys.exit(main())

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
game raced. The car is held at the left edge and Space is pressed twice a second, so a crash
is followed by the next race at once. The load time is the stamp of the first title frame,
counted from the start of the navigation.

A second run starts Chromium with --disable-frame-rate-limit, which lets the page's animation
frames run as fast as they can, as on a screen of a high refresh rate: the game's own rate
must not follow them.

Prints the runs' figures and RESULT lines (figure, measured, target, verdict) for
scripts/bench's table. A missed target is reported, not failed.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "web"))
import browser  # noqa: E402

BUDGET_MS = 1000.0 / 60
PAUSE_MS = 250.0
SETTLE_MS = 50.0
MERGE_MS = BUDGET_MS / 2
SPAN_S = 0.5

STAMP_PRESENTS = """
window.rcgPresents = [];
(function () {
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    window.rcgPresents.push(performance.now());
    return put.apply(this, arguments);
  };
})();
"""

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


def run(site, seconds, flags, label):
    profile = tempfile.mkdtemp(prefix="rcg-bench-profile-")
    server = browser.Server(site)
    try:
        driver = browser.start_chromium(profile, os.devnull, flags)
    except BaseException:
        server.stop()
        raise
    try:
        driver.set_script_timeout(30)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": STAMP_PRESENTS})
        driver.execute_cdp_cmd("Performance.enable", {})
        driver.get(server.url)
        keys = browser.Keyboard(driver)
        browser.wait_until(lambda: driver.execute_script("return rcgPresents.length") > 0, 30)
        load_ms = driver.execute_script("return rcgPresents[0]")
        time.sleep(1.0)
        animation_rate = driver.execute_async_script(COUNT_ANIMATION_FRAMES, 2.0)

        keys.tap("space")
        keys.key_down("Left")
        time.sleep(4.5)
        processes = Processes(driver)
        first = driver.execute_script("return rcgPresents.length")
        raced = cpu_page = cpu_all = busy = 0.0
        previous = (time.monotonic(), *processes.sample(), task_seconds(driver), first)
        last_space = time.monotonic()
        deadline = time.monotonic() + seconds * 4
        while raced < seconds and time.monotonic() < deadline:
            time.sleep(SPAN_S)
            if time.monotonic() - last_space >= 0.5:
                keys.tap("space")  # nothing in a race; the next race after a crash
                last_space = time.monotonic()
            now = (time.monotonic(), *processes.sample(), task_seconds(driver),
                   driver.execute_script("return rcgPresents.length"))
            span = now[0] - previous[0]
            if now[4] - previous[4] >= 0.9 * span * 60:  # frames all through: a race
                raced += span
                cpu_page += now[1] - previous[1]
                cpu_all += now[2] - previous[2]
                busy += now[3] - previous[3]
            previous = now
        keys.key_up("Left")
        stamps = driver.execute_script("return rcgPresents.slice(arguments[0])", first)
    finally:
        browser.stop_chromium(driver)
        server.stop()

    intervals = race_intervals(stamps)
    errors = [abs(i - BUDGET_MS) for i in intervals]
    fps = len(intervals) / (sum(intervals) / 1000)
    figures = {
        "label": label, "load_ms": load_ms, "animation_rate": animation_rate, "fps": fps,
        "p50": percentile(errors, 0.50), "p99": percentile(errors, 0.99), "max": max(errors),
        "frames": len(intervals), "raced": raced, "page": 100 * cpu_page / raced,
        "all": 100 * cpu_all / raced, "main": 100 * busy / raced,
    }
    print(f"{label}: {figures['frames']} race frame intervals over {raced:.1f} s of racing; "
          f"{fps:.2f} FPS; interval error p50 {figures['p50']:.2f} ms, p99 "
          f"{figures['p99']:.2f} ms, max {figures['max']:.2f} ms; renderer CPU "
          f"{figures['page']:.1f} % of a core (main thread busy {figures['main']:.1f} %), all "
          f"of Chromium {figures['all']:.1f} %; animation frames {animation_rate:.0f} a second; "
          f"first title frame {load_ms:.0f} ms after the navigation started")
    return figures


def result(figure, measured, target, met):
    verdict = "info" if met is None else ("met" if met else "MISSED")
    print(f"RESULT\t{figure}\t{measured}\t{target}\t{verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--package", required=True, help="the web zip")
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="rcg-bench-site-") as site:
        with zipfile.ZipFile(args.package) as archive:
            archive.extractall(site)
            sizes = {info.filename: info.file_size for info in archive.infolist()}
        normal = run(site, args.seconds, [], "browser")
        unlimited = run(site, args.seconds, ["--disable-frame-rate-limit"],
                        "browser, animation frames unlimited")

    fps = normal["fps"]
    result("browser: loop iterations a second (performance.now() of their presents)",
           f"{fps:.2f} FPS",
           "60.0 ± 0.5 FPS", abs(fps - 60) <= 0.5)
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
           f"{fast:.2f} FPS, p99 {unlimited['p99']:.2f} ms", "60.0 ± 0.5 FPS",
           abs(fast - 60) <= 0.5)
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

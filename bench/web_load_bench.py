#!/usr/bin/env python3
"""What a player waits for before the browser game shows its title screen, on a throttled link.

Usage: web_load_bench.py --package ZIP [--baseline ZIP] [--runs 5] [--shots DIR]

Each zip (the build to measure and, with --baseline, the build to compare it with) is unpacked
and served on 127.0.0.1 by a server that counts every byte it sends (headers and bodies). Each
run is a fresh headless Chromium with a fresh profile, its cache disabled and its network
throttled through the DevTools protocol (Network.emulateNetworkConditions) to one of PROFILES.
A script that runs before the page's own stamps, with performance.now(), the first
putImageData on the canvas that is not all black: the title screen, counted from the start of
the navigation. The runs of the two builds alternate, so that both see the same machine.

One more run of each build on the slowest profile, not counted, takes a screenshot of the page
every SHOT_EVERY_S seconds until the title screen is up (the download's progress line), and
keeps the first title frame as a PNG, into --shots.

Prints each run, a table of both builds and RESULT lines (figure, measured, target, verdict)
for scripts/bench. A missed target is reported, not failed.
"""

import argparse
import base64
import os
import shutil
import socketserver
import statistics
import sys
import tempfile
import threading
import time
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "web"))
import browser  # noqa: E402
from pictures import Frame  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

# (label, download bit/s, latency ms); the upload is throttled to the download's rate.
PROFILES = [("10 Mbit/s, 40 ms", 10e6, 40), ("50 Mbit/s, 20 ms", 50e6, 20)]
TARGET_BYTES = 4e6
TARGET_P50_S = 3.5  # on the first profile
LOAD_TIMEOUT_S = 90
SHOT_EVERY_S = 0.5

# Stamps the first present that shows anything (the title screen has a gray background; a
# canvas that SDL clears first would be all black) and keeps a copy of its pixels.
STAMP_FIRST_FRAME = """
window.rcgFirstFrame = null;
(function () {
  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image) {
    if (window.rcgFirstFrame === null) {
      var now = performance.now(), pixels = image.data;
      for (var i = 0; i < pixels.length; i += 4 * 97) {
        if (pixels[i] || pixels[i + 1] || pixels[i + 2]) {
          window.rcgFirstFrame = {at: now, width: image.width, height: image.height,
                                  pixels: new Uint8ClampedArray(pixels)};
          break;
        }
      }
    }
    return put.apply(this, arguments);
  };
})();
"""

READ_FIRST_FRAME = """
var first = window.rcgFirstFrame, rgb = new Uint8Array(first.width * first.height * 3);
for (var i = 0, j = 0; i < first.pixels.length; i += 4, j += 3) {
  rgb[j] = first.pixels[i]; rgb[j + 1] = first.pixels[i + 1]; rgb[j + 2] = first.pixels[i + 2];
}
var text = '';
for (var k = 0; k < rgb.length; k += 0x8000) {
  text += String.fromCharCode.apply(null, rgb.subarray(k, k + 0x8000));
}
return [first.width, first.height, btoa(text)];
"""


# When the last byte of any file the page fetched arrived (ms from the navigation's start).
LAST_BYTE = """
return Math.max.apply(null, performance.getEntries().filter(function (entry) {
  return entry.responseEnd !== undefined;
}).map(function (entry) { return entry.responseEnd; }));
"""


class CountingWriter:
    def __init__(self, inner, tally):
        self.inner = inner
        self.tally = tally

    def write(self, data):
        written = self.inner.write(data)
        self.tally.add(len(data) if written is None else written)
        return written

    def __getattr__(self, name):
        return getattr(self.inner, name)


class Tally:
    def __init__(self):
        self.bytes = 0
        self.lock = threading.Lock()

    def add(self, count):
        with self.lock:
            self.bytes += count


class CountingServer(browser.Server):
    """The tests' server, counting what it sends."""

    def __init__(self, directory):
        tally = self.tally = Tally()

        class Counting(browser.QuietHandler):
            def setup(self):
                super().setup()
                self.wfile = CountingWriter(self.wfile, tally)

        self.httpd = socketserver.ThreadingTCPServer(
            ("127.0.0.1", 0), lambda *a, **k: Counting(*a, directory=directory, **k))
        self.httpd.daemon_threads = True
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"


def start_browser(profile_dir, bits_per_second, latency_ms):
    options = browser.chromium_options(profile_dir)
    options.page_load_strategy = "none"  # get() returns at once; the stamps tell the rest
    driver = webdriver.Chrome(service=Service(browser.CHROMEDRIVER, log_path=os.devnull),
                              options=options)
    try:
        driver.set_script_timeout(30)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": latency_ms,
            "downloadThroughput": bits_per_second / 8, "uploadThroughput": bits_per_second / 8})
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": STAMP_FIRST_FRAME})
    except BaseException:
        browser.stop_chromium(driver)
        raise
    return driver


def first_frame_ms(driver):
    return driver.execute_script(
        "return window.rcgFirstFrame ? window.rcgFirstFrame.at : null")


def load_once(site, profile, shots=None):
    """One navigation: (ms from the navigation's start to the first title frame, bytes sent).
    With `shots` (a directory and a label), screenshots of the page on the way."""
    _, bits_per_second, latency_ms = profile
    server = CountingServer(site)
    profile_dir = tempfile.mkdtemp(prefix="rcg-load-profile-")
    try:
        driver = start_browser(profile_dir, bits_per_second, latency_ms)
        try:
            started = time.monotonic()
            driver.get(server.url)
            next_shot = started
            while (at := first_frame_ms(driver)) is None:
                if time.monotonic() - started > LOAD_TIMEOUT_S:
                    raise RuntimeError(f"no title frame within {LOAD_TIMEOUT_S} s")
                if shots and time.monotonic() >= next_shot:
                    elapsed = time.monotonic() - started
                    driver.save_screenshot(os.path.join(
                        shots[0], f"{shots[1]}-{elapsed * 1000:05.0f}ms.png"))
                    next_shot += SHOT_EVERY_S
                time.sleep(0.05)
            if shots:
                width, height, data = driver.execute_script(READ_FIRST_FRAME)
                Frame(width, height, base64.b64decode(data)).save_png(
                    os.path.join(shots[0], f"{shots[1]}-first-title-frame.png"))
                driver.save_screenshot(os.path.join(shots[0], f"{shots[1]}-title-page.png"))
            time.sleep(0.5)  # whatever the page still fetches after its first frame counts too
            last_byte = driver.execute_script(LAST_BYTE)
            return at, server.tally.bytes, last_byte
        finally:
            browser.stop_chromium(driver)
    finally:
        server.stop()


def unpack(zip_path, into):
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)
        return {info.filename: info.file_size for info in archive.infolist()
                if not info.filename.startswith("licenses/")}


def percentile_50(values):
    return statistics.median(values)


def result(figure, measured, target, met):
    verdict = "info" if met is None else ("met" if met else "MISSED")
    print(f"RESULT\t{figure}\t{measured}\t{target}\t{verdict}")


def describe(figures):
    times = [ms / 1000 for ms, _ in figures]
    sent = [count for _, count in figures]
    return (f"p50 {percentile_50(times):.2f} s, worst {max(times):.2f} s; "
            f"{max(sent) / 1e6:.2f} MB")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--package", required=True, help="the web zip to measure")
    parser.add_argument("--baseline", help="the web zip to compare it with")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--shots", help="where the screenshots of the slow runs go")
    args = parser.parse_args()

    builds = [("now", args.package)] + ([("before", args.baseline)] if args.baseline else [])
    with tempfile.TemporaryDirectory(prefix="rcg-load-sites-") as sites:
        sizes = {}
        for name, package in builds:
            sizes[name] = unpack(package, os.path.join(sites, name))
            listing = ", ".join(f"{file} {size / 1e6:.3f} MB"
                                for file, size in sorted(sizes[name].items()))
            print(f"{name}: {os.path.basename(package)}: {listing}")

        figures = {(name, profile[0]): [] for name, _ in builds for profile in PROFILES}
        for profile in PROFILES:
            for run in range(args.runs):
                for name, _ in builds:
                    ms, sent, last_byte = load_once(os.path.join(sites, name), profile)
                    figures[(name, profile[0])].append((ms, sent))
                    print(f"{profile[0]}, run {run + 1}, {name}: first title frame {ms:.0f} ms "
                          f"after the navigation started ({last_byte:.0f} ms: the last byte "
                          f"in), {sent / 1e6:.3f} MB sent", flush=True)
        if args.shots:
            shutil.rmtree(args.shots, ignore_errors=True)  # only this run's pictures
            os.makedirs(args.shots)
            for name, _ in builds:
                ms, _, _ = load_once(os.path.join(sites, name), PROFILES[0], (args.shots, name))
                print(f"{PROFILES[0][0]}, {name}, with screenshots every {SHOT_EVERY_S} s "
                      f"(not counted): first title frame {ms:.0f} ms; in {args.shots}")

    print()
    print("| link | build | bytes sent | first title frame p50 | worst |")
    print("|---|---|---|---|---|")
    for profile in PROFILES:
        for name, _ in builds:
            runs = figures[(name, profile[0])]
            times = [ms / 1000 for ms, _ in runs]
            print(f"| {profile[0]} | {name} | {max(sent for _, sent in runs) / 1e6:.2f} MB | "
                  f"{percentile_50(times):.2f} s | {max(times):.2f} s |")
    print()

    for index, profile in enumerate(PROFILES):
        runs = figures[("now", profile[0])]
        before = (f" (before: {describe(figures[('before', profile[0])])})"
                  if args.baseline else "")
        p50 = percentile_50([ms / 1000 for ms, _ in runs])
        target, met = ("-", None)
        if index == 0:
            target, met = f"p50 <= {TARGET_P50_S} s", p50 <= TARGET_P50_S
        result(f"browser load, {profile[0]}, cache off, {args.runs} runs: navigation to the first "
               f"title frame; bytes sent", describe(runs) + before, target, met)
    sent = max(count for _, count in figures[("now", PROFILES[0][0])])
    result("browser load: bytes sent for the page up to its title screen",
           f"{sent / 1e6:.2f} MB", f"<= {TARGET_BYTES / 1e6:.0f} MB", sent <= TARGET_BYTES)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Browser tests: the web package, unzipped and served on 127.0.0.1, played in headless
Chromium as a player would.

Usage: run_web.py --package ZIP --assets DIR --file-packager PATH --artifacts DIR CASE
       run_web.py --list timed|untimed

Each CASE is one CTest test (label `web`); CMakeLists.txt reads their names through --list.
Exits 0 when every check holds, 1 with what was expected, what was seen and the screenshot's
path when one does not. The steps of a race are the end-to-end tests' own
(tests/e2e/run_e2e.py), played through `WebGame`.
"""

import argparse
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ beside the sources
import browser  # noqa: E402  (puts tests/e2e on the path)
from browser import WebSession, check, wait_until  # noqa: E402
from harness import SILENCE_PEAK, TITLE  # noqa: E402
import run_e2e  # noqa: E402

# Whatever the tab does when nothing of the game runs: well under this share of its thread.
IDLE_SHARE = 0.5


def open_at_title(session, site=None):
    game = session.open_game(site)
    game.find_canvas()
    return game, run_e2e.wait_for_title(session, game, score=0, timeout=30)


# ---------------------------------------------------------------------------------------------
# Cases


def case_page(session):
    """The page around the game: its title, the canvas centred on a dark page, the controls
    line under it, the focus on the canvas, and no scrolling by the game's keys."""
    game, _ = open_at_title(session)
    check(game.script("return document.title") == TITLE, "the page's title", f'"{TITLE}"',
          f'"{game.script("return document.title")}"')
    layout = game.script("""
        var canvas = document.getElementById('canvas').getBoundingClientRect();
        var controls = document.getElementById('controls').getBoundingClientRect();
        var background = getComputedStyle(document.body).backgroundColor.match(/\\d+/g);
        return {left: canvas.left, right: canvas.right, width: canvas.width,
                height: canvas.height, viewport: document.documentElement.clientWidth,
                controlsTop: controls.top, canvasBottom: canvas.bottom,
                controls: document.getElementById('controls').textContent,
                background: background.slice(0, 3).map(Number)};""")
    check((layout["width"], layout["height"]) == (480, 800), "the canvas as shown",
          "480 x 800 CSS pixels", f'{layout["width"]} x {layout["height"]}')
    margin = (layout["left"], layout["viewport"] - layout["right"])
    check(abs(margin[0] - margin[1]) <= 1, "the canvas centred", "equal margins left and right",
          f"{margin}")
    check(max(layout["background"]) <= 48, "a dark page", "a background no lighter than #303030",
          f'rgb{tuple(layout["background"])}')
    check(layout["controlsTop"] >= layout["canvasBottom"] and "Space" in layout["controls"],
          "a line of controls under the canvas", 'a line naming "Space" below the canvas',
          f'{layout["controls"]!r} at y = {layout["controlsTop"]}')
    page = game.page_screenshot("page")

    for how, give in (("a click on the page",
                       lambda: game.driver.find_element("id", "controls").click()),
                      ("a key", lambda: game.tap("Up"))):
        game.script("document.activeElement.blur();")
        give()
        focus = game.script("return document.activeElement.id")
        check(focus == "canvas", f"{how} gives the canvas the keyboard focus",
              "document.activeElement is the canvas", f"{focus!r}")

    check_keys_do_not_scroll(game, "while the game runs")
    print(f"  page screenshot: {page}")


LOADING_LINE = re.compile(r"^Loading… (\d+\.\d) of (\d+\.\d) MB \((\d+) %\)$")
READ_STATUS = """
var box = document.getElementById('status');
return [getComputedStyle(box).display, document.getElementById('status-text').textContent,
        document.getElementById('progress-done').style.width];
"""


def case_loading_progress(session):
    """On a slow link the page says how much of its download has arrived, of the whole, and
    the bar grows with it; the line goes once the game runs."""
    total = sum(size for name, size in session.package_sizes().items() if name.endswith(".gz"))
    game = session.open_game(bits_per_second=4e6)  # about 6 s for the whole download
    seen, shot = [], None
    give_up = time.monotonic() + 90
    while not game.frame_drawn():
        display, text, width = game.script(READ_STATUS)
        line = LOADING_LINE.match(text)
        if line and (not seen or seen[-1][:2] != (text, width)):
            seen.append((text, width, line))
            if shot is None and int(line.group(3)) >= 30:
                shot = game.page_screenshot("loading")
        check(time.monotonic() < give_up and game.running(), "the page loads",
              "the title screen drawn within 90 s", f"{text!r} after {len(seen)} progress lines")
        time.sleep(0.1)
    check(len(seen) >= 3, "the progress line while the files arrive",
          'three or more lines "Loading… X of Y MB (N %)"', f"{[t for t, _, _ in seen]}")
    shares = [int(line.group(3)) for _, _, line in seen]
    check(shares == sorted(shares) and shares[0] < shares[-1], "the share of the download",
          "rising from line to line", f"{shares}")
    check(shares[0] <= 25, "the first progress line", "before a quarter of the download",
          f"at {shares[0]} %")
    totals = {line.group(2) for _, _, line in seen}
    check(totals == {f"{total / 1e6:.1f}"}, "the total in the progress line",
          f"{total / 1e6:.1f} MB, the compressed files of the package", f"{sorted(totals)} MB")
    bars = [(width, f"{line.group(3)}%") for _, width, line in seen]
    check(all(width == share for width, share in bars), "the bar under the line",
          "as wide as the share", f"{bars}")
    run_e2e.wait_for_title(session, game, score=0, timeout=30)
    display = wait_until(lambda: game.script(READ_STATUS)[0] == "none", 5, 0.1)
    check(display, "once the game runs: the progress line", "gone", f"{game.script(READ_STATUS)}")
    print(f"  {len(seen)} progress lines, {shares[0]} % to {shares[-1]} % of "
          f"{total / 1e6:.1f} MB; page screenshot: {shot}")


def check_keys_do_not_scroll(game, when):
    """In a window too short for the page, so that it can scroll, the game's keys must not
    scroll it."""
    game.driver.set_window_size(800, 500)
    wait_until(lambda: game.script("return window.innerHeight") < 700, 5)
    check(game.script("return document.documentElement.scrollHeight > window.innerHeight"),
          "the short window can scroll", "a page taller than the window", "not", None)
    game.script("window.scrollTo(0, 0)")
    for key in ("Down", "space", "Up", "Left", "Right"):
        game.tap(key)
        time.sleep(0.3)
        scrolled = game.script("return window.scrollY")
        check(scrolled == 0, f"{when}: {key} does not scroll the page", "window.scrollY 0",
              f"{scrolled}")


def case_title_screen(session):
    open_at_title(session)


# Browser windows of a 768-pixel laptop (about 657 pixels of page) and a narrow one, then back
# to one with room for the whole canvas.
VIEWPORTS = [(1366, 657), (400, 700), (800, 1000)]


def case_viewports(session):
    """The page shows the canvas wholly inside the browser window at its shape (0.6), as large
    as fits up to 480 x 800, centred across, and fits it again when the window changes size;
    the canvas keeps drawing the game at 480 x 800."""
    game, _ = open_at_title(session)
    for width, height in VIEWPORTS:
        game.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

        def layout():
            shown = game.script("""
                var r = document.getElementById('canvas').getBoundingClientRect();
                return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                        width: r.width, height: r.height, innerWidth: window.innerWidth,
                        pageWidth: document.documentElement.clientWidth,
                        innerHeight: window.innerHeight, scrollX: window.scrollX,
                        scrollY: window.scrollY};""")
            return shown if (shown["innerWidth"], shown["innerHeight"]) == (width, height) \
                else None

        # The page fits the canvas in its own resize handler, a moment after the viewport
        # changes: the layout counts once two reads 0.2 s apart agree.
        last = [None]

        def settled_layout():
            previous, last[0] = last[0], layout()
            return last[0] if last[0] is not None and last[0] == previous else None

        shown = wait_until(settled_layout, 5, 0.2)
        check(shown, f"a viewport of {width} x {height}", "window.innerWidth x innerHeight",
              f"{layout()}")
        where = f"viewport {width} x {height}"
        page = game.page_screenshot(f"viewport-{width}x{height}")
        check(shown["left"] >= 0 and shown["top"] >= 0 and shown["right"] <= width and
              shown["bottom"] <= height, f"{where}: the canvas wholly inside the viewport",
              f"inside (0, 0)-({width}, {height})",
              f'({shown["left"]}, {shown["top"]})-({shown["right"]}, {shown["bottom"]}); '
              f"screenshot {page}")
        aspect = shown["width"] / shown["height"]
        check(abs(aspect - 0.6) <= 0.005, f"{where}: the canvas keeps its shape", "width / "
              "height 0.6", f'{shown["width"]} x {shown["height"]}: {aspect:.4f}')
        largest = min(1.0, shown["pageWidth"] / 480, height / 800)
        check(abs(shown["height"] - 800 * largest) <= 1.5, f"{where}: as large as fits",
              f"{480 * largest:.0f} x {800 * largest:.0f}",
              f'{shown["width"]} x {shown["height"]}')
        margins = (shown["left"], shown["pageWidth"] - shown["right"])
        check(abs(margins[0] - margins[1]) <= 1, f"{where}: the canvas centred across",
              "equal margins left and right (beside any scroll bar)", f"{margins}")
        frame = game.screenshot(f"canvas-{width}x{height}")  # checks the drawing size too
        run_e2e.wait_for_title(session, game, score=0, timeout=10)
        print(f"  {where}: canvas {shown['width']} x {shown['height']} at "
              f"({shown['left']}, {shown['top']}); drawn {frame.width} x {frame.height}")
    game.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def case_race_start(session):
    """Space starts a race after the 4 s pause, during which the tab stays responsive."""
    game, reference = open_at_title(session)
    pressed_at = time.monotonic()
    game.tap("space")
    # A tab frozen by the pause would answer nothing until it ends.
    run_e2e.check_pause_watched(run_e2e.watch_start_pause(game, reference, pressed_at),
                                pressed_at, "the tab answers during the pause")
    run_e2e.check_race_after_pause(session, game, reference, pressed_at)


def case_steering(session):
    """Holding Left (pressed during the start pause) takes the car to the left edge."""
    run_e2e.until_seen_through(
        "steering to the left edge seen through in one race", "a race not ended early", 5,
        lambda attempt: open_at_title(session),
        lambda game, reference: run_e2e.steer_to_the_edge(session, game, reference))


def case_gamepad(session):
    """A gamepad plugged in on the title screen plays as the keyboard does: A starts a race and
    the D-pad held left (pressed during the start pause) takes the car to the left edge."""
    def at_title_with_a_gamepad(attempt):
        game = session.open_gamepad_game()
        game.find_canvas()
        reference = run_e2e.wait_for_title(session, game, score=0, timeout=30)
        game.connect()
        return game, reference

    run_e2e.until_seen_through(
        "steering to the left edge with the D-pad seen through in one race",
        "a race not ended early", 5, at_title_with_a_gamepad,
        lambda game, reference: run_e2e.steer_to_the_edge(session, game, reference))


def case_crash(session):
    """Traffic hits the car: the crash pause, the music stops, the title screen shows the
    race's score."""
    run_e2e.until_seen_through(
        "a crash seen after the race scored", "a race that scores before its crash", 5,
        lambda attempt: open_at_title(session),
        lambda game, reference: run_e2e.race_into_a_crash(session, game, reference))


def case_audio(session):
    """The sound waits for the first key, as browsers want, and then plays."""
    game, _ = open_at_title(session)
    before = game.audio.sdl_context_state()
    check(before == "suspended", "before any key: the game's audio context",
          '"suspended" (a browser starts sound only after a key or a click)', f"{before!r}")
    game.tap("space")
    state = wait_until(lambda: game.audio.sdl_context_state() == "running", 3, 0.05)
    check(state, "after the first key (Space): the game's audio context", '"running"',
          f"{game.audio.sdl_context_state()!r}")
    peak = game.audio.peak_during(1.5)
    check(peak > SILENCE_PEAK, "the music and the engine sound play during the start pause",
          f"a peak above {SILENCE_PEAK} on the 16-bit scale", f"{peak}")
    print(f"  audio context {before} -> running, peak {peak} after Space")


def main_thread_busy(game, seconds):
    """The share of `seconds` that the tab's main thread spent running tasks."""
    game.driver.execute_cdp_cmd("Performance.enable", {})

    def task_seconds():
        metrics = game.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")

    start = task_seconds()
    time.sleep(seconds)
    return (task_seconds() - start) / seconds


def case_missing_menu_car(session):
    """A package without assets/menu_car.png: the fatal report, in an alert and on the page,
    names it, and the game stops."""
    site = session.site_without("menu_car.png")
    game = session.open_game(site)
    alert = game.alert_text(30)
    check(alert is not None, "the report comes as an alert", "an alert within 30 s", "none")
    wanted = "/assets/menu_car.png"
    check(TITLE in alert and wanted in alert, "the alert names the file",
          f'"{TITLE}" and "{wanted}"', f"{alert!r}")
    shown = wait_until(game.report, 5, 0.1)
    check(shown and shown.startswith("Racing Car Game: ") and wanted in shown,
          "the page shows the report", f'"Racing Car Game: ..." naming "{wanted}"', f"{shown!r}")
    status = wait_until(game.exit_status, 5, 0.1)
    check(status == 1, "the game ends", "exit status 1", f"{status}")
    visible = game.script("""
        var r = document.getElementById('report').getBoundingClientRect();
        return r.width > 0 && r.height > 0 && r.bottom <= window.innerHeight;""")
    check(visible, "the report is in view", "a box inside the window", "hidden or off-screen")
    game.page_screenshot("fatal-report")
    # The game's own key handling has gone with it; the page still keeps its keys.
    check_keys_do_not_scroll(game, "after the report")
    busy = main_thread_busy(game, 2.0)
    check(busy < IDLE_SHARE, "nothing is left running after the report",
          f"the tab's main thread busy less than {IDLE_SHARE:.0%} of 2 s", f"{busy:.1%}")
    print(f"  alert: {alert!r}; main thread afterwards {busy:.1%} busy")


def web_case(play, timed=False):
    """A case of the web build (run_e2e.Case tells what `timed` asks of CTest)."""
    return run_e2e.Case(play, timed=timed, platforms=frozenset({run_e2e.WEB}))


CASES = {
    "page": web_case(case_page),
    "title_screen": web_case(case_title_screen),
    "viewports": web_case(case_viewports),
    "race_start": web_case(case_race_start, timed=True),
    "steering": web_case(case_steering, timed=True),
    "gamepad": web_case(case_gamepad, timed=True),
    "crash": web_case(case_crash, timed=True),
    "audio": web_case(case_audio, timed=True),
    "missing_menu_car": web_case(case_missing_menu_car),
    "loading_progress": web_case(case_loading_progress),
}


def main():
    if sys.argv[1:2] == ["--list"]:
        return run_e2e.list_cases(CASES, sys.argv[2], native=run_e2e.WEB)
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--package", required=True, help="the web zip")
    parser.add_argument("--assets", required=True)
    parser.add_argument("--file-packager", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--deadline", type=int, default=150,
                        help="seconds after which the case gives up and cleans up")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    return run_e2e.run_case(
        args.case, CASES[args.case].play, args.artifacts, args.deadline,
        lambda: WebSession(os.path.abspath(args.package), os.path.abspath(args.assets),
                           os.path.abspath(args.artifacts), args.file_packager))


if __name__ == "__main__":
    sys.exit(main())

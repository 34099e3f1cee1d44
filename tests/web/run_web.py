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
import sharpness  # noqa: E402
from browser import WebSession, check, fail, wait_until  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from harness import SILENCE_PEAK, TITLE  # noqa: E402
import run_e2e  # noqa: E402
import screens  # noqa: E402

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
    line under it where the window has room for both, the focus on the canvas, and no
    scrolling by the game's keys."""
    game, _ = open_at_title(session)
    game.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 800, "height": 1000, "deviceScaleFactor": 1, "mobile": False})
    shown = wait_until(lambda: game.script(
        "return window.innerHeight == 1000 && "
        "getComputedStyle(document.getElementById('controls')).display != 'none'"), 5, 0.1)
    check(shown, "in an 800 x 1000 viewport: the controls line", "shown", "hidden", None)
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
    shown = game.touch_buttons()
    check(not shown, "a page not touched (a desktop with a mouse)", "no touch buttons shown",
          f"{sorted(shown)}")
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
    """On a page made taller than its window (an element far below the game), so that it can
    scroll, the game's keys must not scroll it."""
    game.script("""
        var below = document.createElement('div');
        below.id = 'rcg-test-below';
        below.style.cssText = 'position: absolute; top: 0; width: 1px; height: 3000px';
        document.body.appendChild(below);""")
    try:
        check(game.script("return document.documentElement.scrollHeight > window.innerHeight"),
              "the page can scroll", "a page taller than the window", "not", None)
        game.script("window.scrollTo(0, 0)")
        for key in ("Down", "space", "Up", "Left", "Right"):
            game.tap(key)
            time.sleep(0.3)
            scrolled = game.script("return window.scrollY")
            check(scrolled == 0, f"{when}: {key} does not scroll the page", "window.scrollY 0",
                  f"{scrolled}")
    finally:
        game.script("document.getElementById('rcg-test-below').remove()")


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


# ---------------------------------------------------------------------------------------------
# Touch screens


def open_touch_at_title(session, screen):
    """The game on an emulated touch screen of `screen` CSS pixels at its title screen, once
    the player's first tap (on the canvas) has shown the touch controls; with the title
    screen."""
    game = session.open_touch_game(screen)
    game.find_canvas()
    run_e2e.wait_for_title(session, game, score=0, timeout=30)
    check(not game.touch_buttons(), "before the page is touched", "no touch buttons shown",
          f"{sorted(game.touch_buttons())}")
    game.touch_at(*canvas_middle(game))
    shown = wait_until(lambda: len(game.touch_buttons()) == len(browser.TOUCH_BUTTONS), 5, 0.1)
    if not shown:
        game.page_screenshot("no-touch-buttons")
    check(shown, "after the first tap", f"the {len(browser.TOUCH_BUTTONS)} touch buttons shown",
          f"{sorted(game.touch_buttons())}")
    return game, run_e2e.wait_for_title(session, game, score=0, timeout=10)


def canvas_middle(game):
    return game.script("""
        var r = document.getElementById('canvas').getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];""")


READ_TOUCH_PAGE = """
var r = document.getElementById('canvas').getBoundingClientRect();
var page = document.documentElement;
return {canvas: {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
                 height: r.height},
        innerWidth: window.innerWidth, innerHeight: window.innerHeight,
        scrollWidth: page.scrollWidth, scrollHeight: page.scrollHeight,
        scrollX: window.scrollX, scrollY: window.scrollY, scale: window.visualViewport.scale,
        offset: [window.visualViewport.offsetLeft, window.visualViewport.offsetTop]};
"""


def settled_touch_page(game, width, height):
    """The page's layout and its touch buttons once the viewport is `width` x `height` and two
    reads 0.2 s apart agree (the page fits the canvas in its resize handler, a moment after a
    change; a fling scrolls on for a while)."""
    last = [None]

    def settled():
        previous = last[0]
        last[0] = (game.script(READ_TOUCH_PAGE), game.touch_buttons())
        page = last[0][0]
        return last[0] if (page["innerWidth"], page["innerHeight"]) == (width, height) and \
            last[0] == previous else None

    found = wait_until(settled, 5, 0.2)
    check(found, f"a viewport of {width} x {height}", "window.innerWidth x innerHeight",
          f"{last[0] and last[0][0]}")
    return found


def overlap(a, b):
    return a["left"] < b["right"] and b["left"] < a["right"] and \
        a["top"] < b["bottom"] and b["top"] < a["bottom"]


# Each screen, and where its touch buttons go: under the canvas upright, beside it sideways.
TOUCH_SCREENS = [("phone upright", browser.PHONE_UPRIGHT, "under"),
                 ("small phone upright", browser.SMALL_PHONE_UPRIGHT, "under"),
                 ("phone sideways", browser.PHONE_SIDEWAYS, "beside"),
                 ("tablet upright", browser.TABLET_UPRIGHT, "under"),
                 ("tablet sideways", browser.TABLET_SIDEWAYS, "beside")]
THUMB = 48  # CSS pixels, the least a button is across
# A notched phone's safe-area insets held sideways (top, right, bottom, left), in CSS pixels.
NOTCHED_SIDEWAYS_INSETS = (0, 47, 21, 47)


def check_touch_layout(session, game, name, width, height, where, insets=(0, 0, 0, 0)):
    """`insets`: the safe-area insets (top, right, bottom, left) that the page must keep clear."""
    page, buttons = settled_touch_page(game, width, height)
    shot = game.page_screenshot(name.replace(" ", "-"))
    canvas = page["canvas"]
    safe_top, safe_right, safe_bottom, safe_left = \
        insets[0], width - insets[1], height - insets[2], insets[3]
    check(page["scrollWidth"] <= width and page["scrollHeight"] <= height,
          f"{name}: the page fits the screen", f"no scrolling: at most {width} x {height}",
          f'{page["scrollWidth"]} x {page["scrollHeight"]}; screenshot {shot}')
    check(canvas["left"] >= safe_left and canvas["top"] >= safe_top and
          canvas["right"] <= safe_right and canvas["bottom"] <= safe_bottom,
          f"{name}: the canvas wholly on the screen",
          f"inside ({safe_left}, {safe_top})-({safe_right}, {safe_bottom})",
          f"{canvas}; screenshot {shot}")
    aspect = canvas["width"] / canvas["height"]
    check(abs(aspect - 0.6) <= 0.005, f"{name}: the canvas keeps its shape",
          "width / height 0.6", f'{canvas["width"]} x {canvas["height"]}')
    check(sorted(buttons) == sorted(browser.TOUCH_BUTTONS.values()),
          f"{name}: the touch buttons", f"{sorted(browser.TOUCH_BUTTONS.values())} shown",
          f"{sorted(buttons)}; screenshot {shot}")
    sides = set()
    for code, box in sorted(buttons.items()):
        what = f"{name}: the {code} button"
        check(box["width"] >= THUMB and box["height"] >= THUMB, f"{what}'s size",
              f"at least {THUMB} x {THUMB} CSS pixels", f'{box["width"]} x {box["height"]}')
        check(box["left"] >= safe_left and box["top"] >= safe_top and
              box["right"] <= safe_right and box["bottom"] <= safe_bottom,
              f"{what} wholly on the screen",
              f"inside ({safe_left}, {safe_top})-({safe_right}, {safe_bottom})",
              f"{box}; screenshot {shot}")
        check(not overlap(box, canvas), f"{what} outside the game's picture",
              f"clear of the canvas {canvas}", f"{box}; screenshot {shot}")
        if where == "under":
            check(box["top"] >= canvas["bottom"], f"{what} under the canvas",
                  f'top at or below y = {canvas["bottom"]}', f"{box}; screenshot {shot}")
        else:
            side = "left" if box["right"] <= canvas["left"] else \
                "right" if box["left"] >= canvas["right"] else None
            check(side, f"{what} beside the canvas", "wholly left or right of it",
                  f"{box}; screenshot {shot}")
            sides.add(side)
    if where == "beside":
        check(sides == {"left", "right"}, f"{name}: buttons at both sides of the canvas",
              "some left of it and some right of it", f"{sides}; screenshot {shot}")
    run_e2e.wait_for_title(session, game, score=0, timeout=10)  # the game draws as ever
    print(f"  {name} {width} x {height}: canvas {canvas['width']:.0f} x "
          f"{canvas['height']:.0f} at ({canvas['left']:.0f}, {canvas['top']:.0f}), buttons "
          f"{min(b['width'] for b in buttons.values()):.0f} px across or more; "
          f"screenshot {shot}")


def swipe(game, start, end, steps=8):
    finger = game.finger_down(*start)
    for step in range(1, steps + 1):
        finger = dict(finger, x=start[0] + (end[0] - start[0]) * step / steps,
                      y=start[1] + (end[1] - start[1]) * step / steps)
        game.touch("touchMove", [finger])
    game.finger_up(finger)


def pinch_open(game, middle, reach=120, steps=8):
    """Two fingers from `middle` spreading apart, as a player zooms in."""
    fingers = [{"x": middle[0], "y": middle[1] - 10, "id": 90},
               {"x": middle[0], "y": middle[1] + 10, "id": 91}]
    game.touch("touchStart", fingers)
    for step in range(1, steps + 1):
        spread = 10 + reach * step / steps
        fingers = [dict(fingers[0], y=middle[1] - spread), dict(fingers[1], y=middle[1] + spread)]
        game.touch("touchMove", fingers)
    game.touch("touchEnd", fingers)


# The first point, from the viewport's top left, where the page's own background shows: neither
# the canvas nor a button.
FIND_PAGE_BACKGROUND = """
for (var y = 6; y < window.innerHeight; y += 8) {
  for (var x = 6; x < window.innerWidth; x += 8) {
    var there = document.elementFromPoint(x, y);
    if (there === document.body || there === document.documentElement) {
      return [x, y];
    }
  }
}
return null;
"""


def page_background(game):
    point = game.script(FIND_PAGE_BACKGROUND)
    check(point, "the page's own background", "some of it beside the canvas and the buttons",
          "none")
    return point


def double_tap(game, at):
    game.touch_at(*at)
    game.touch_at(*at)


STILL = {"scrollX": 0, "scrollY": 0, "scale": 1, "offset": [0, 0]}


def check_page_holds_still(game, name, width, height):
    """Swipes, pinches and double taps on the canvas, a button and the page around them leave
    the page where it was: not scrolled, not zoomed."""
    page, buttons = settled_touch_page(game, width, height)
    canvas = page["canvas"]
    middle = ((canvas["left"] + canvas["right"]) / 2, (canvas["top"] + canvas["bottom"]) / 2)
    up = buttons["ArrowUp"]
    button = ((up["left"] + up["right"]) / 2, (up["top"] + up["bottom"]) / 2)
    margin = page_background(game)
    gestures = [
        ("a swipe up on the canvas", lambda: swipe(game, middle, (middle[0], 20))),
        ("a swipe down on the page", lambda: swipe(game, margin, (margin[0], height - 20))),
        ("a swipe up from a button", lambda: swipe(game, button, (button[0], 20))),
        ("a swipe sideways on the page", lambda: swipe(game, margin, (20, margin[1]))),
        ("a double tap on the page", lambda: double_tap(game, margin)),
        ("a double tap on the canvas", lambda: double_tap(game, middle)),
        ("a double tap on a button", lambda: double_tap(game, button)),
        ("a pinch on the canvas", lambda: pinch_open(game, middle)),
        ("a pinch on the page", lambda: pinch_open(game, margin)),
    ]
    for what, gesture in gestures:
        gesture()
        still = settled_touch_page(game, width, height)[0]
        moved = {key: still[key] for key in ("scrollX", "scrollY", "scale", "offset")}
        check(moved == STILL,
              f"{name}: after {what}", "the page neither scrolled nor zoomed",
              f"{moved}; screenshot {game.page_screenshot('moved') if moved != STILL else ''}")
    print(f"  {name}: not scrolled, not zoomed after {len(gestures)} gestures")


def case_touch_layout(session):
    """On a phone and a tablet, upright and sideways: once the page is touched, the whole game
    and every button (each large enough for a thumb) on the screen without scrolling, the
    buttons under the canvas upright and at both its sides sideways; and the page holds still
    under swipes, pinches and double taps."""
    game, _ = open_touch_at_title(session, browser.PHONE_UPRIGHT)
    for name, (width, height), where in TOUCH_SCREENS:
        game.emulate_screen(width, height)
        check_touch_layout(session, game, name, width, height, where)
    # A phone held sideways with a notch and a home bar: the page's body takes the safe-area
    # insets as its padding, which headless Chromium reports as 0; set here as a phone's.
    width, height = browser.PHONE_SIDEWAYS
    game.emulate_screen(width, height)
    top, right, bottom, left = NOTCHED_SIDEWAYS_INSETS
    game.script(f"document.body.style.padding = '{top}px {right}px {bottom}px {left}px';"
                "window.rcgFitPage();")
    check_touch_layout(session, game, "notched phone sideways", width, height, "beside",
                       insets=NOTCHED_SIDEWAYS_INSETS)
    game.script("document.body.style.padding = ''; window.rcgFitPage();")
    for name, (width, height) in (("phone upright", browser.PHONE_UPRIGHT),
                                  ("phone sideways", browser.PHONE_SIDEWAYS)):
        game.emulate_screen(width, height)
        check_page_holds_still(game, name, width, height)


# The player car on the canvas's bottom 82 rows (the shortest car is 81 tall), read in the page,
# quick enough to ask many times a second: {left, right, low: whether it reaches the bottom three
# rows, road: a sum over the road's pixels there, which changes as the lanes scroll}, or null
# when there is not exactly one thing other than road there (traffic, or the car lifted off
# those rows).
READ_PLAYER_AT_BOTTOM = """
var canvas = document.getElementById('canvas');
var rows = 82, top = canvas.height - rows;
var data = canvas.getContext('2d').getImageData(0, top, canvas.width, rows).data;
function road(i) {
  var r = data[i], g = data[i + 1], b = data[i + 2];
  return (r === 150 && g === 150 && b === 150) || (r === 255 && g === 255 && b === 255);
}
var runs = [], low = false, sum = 0;
for (var x = 0; x < canvas.width; x++) {
  for (var y = rows - 1; y >= 0; y--) {
    var i = 4 * (y * canvas.width + x);
    if (!road(i)) {
      if (runs.length && x <= runs[runs.length - 1][1] + 3) {
        runs[runs.length - 1][1] = x;
      } else {
        runs.push([x, x]);
      }
      low = low || y >= rows - 3;
      break;
    }
    sum = (sum + (data[i] === 255 ? x * rows + y : 0)) % 1000000007;
  }
}
return runs.length === 1 ? {left: runs[0][0], right: runs[0][1], low: low, road: sum} : null;
"""


class ToldNothing(Exception):
    """A step's checks could not tell: the race ended (a crash) first, or the car had reached
    the edge, where it stands whatever the keys."""


# Run in the page once a race is on: READ_PLAYER_AT_BOTTOM at every frame the page draws, each
# car seen (with `at`, the page's time) kept in rcgCars, so that a test sees every place the car
# passed through on those rows, however late it asks (a busy machine answers late).
TRACK_PLAYER_AT_BOTTOM = """
window.rcgCars = [];
var read = new Function(arguments[0]);
(function sample() {
  var car = read();
  if (car) {
    car.at = performance.now();
    rcgCars.push(car);
  }
  requestAnimationFrame(sample);
})();
"""


def track_the_car(game):
    game.script(TRACK_PLAYER_AT_BOTTOM, READ_PLAYER_AT_BOTTOM)
    game.cars_read = 0


def cars_since(game):
    """The cars the page has seen on the bottom rows since the last call, oldest first."""
    cars = game.script("return window.rcgCars.slice(arguments[0])", game.cars_read)
    game.cars_read += len(cars)
    return cars


def race_over_or_fail(game, reference, what, expected, seen, label, timeout):
    if run_e2e.race_frame_or_none(game, reference) is None:
        raise ToldNothing(f"the race ended: {what}")
    fail(what, expected, f"{seen} after {timeout} s", game.screenshot(label))


def car_at_bottom(game, reference, what, until, timeout=3.0):
    """The first player car the page has seen on the bottom rows, from now on, for which
    `until(car)` holds; raises ToldNothing once the title screen is back."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        for car in cars_since(game):
            last = car
            if until(car):
                return car
        if time.monotonic() >= deadline:
            race_over_or_fail(game, reference, what, "the player car seen so on the bottom rows",
                              f"last seen: {last}", "not-seen", timeout)
        time.sleep(0.02)


def car_at_rest(game, reference, what, timeout=3.0):
    """The player car once it stands still while the race goes on: in the same place on every
    frame the page drew over LIVE_GAP, the road scrolling meanwhile. A finger lifted a moment
    ago may still be on its way to the game, more so on a busy machine."""
    deadline = time.monotonic() + timeout
    since = None
    while True:
        for car in cars_since(game):
            if since is None or (car["left"], car["low"]) != (since["left"], since["low"]):
                since = car
            elif car["at"] - since["at"] >= 1000 * run_e2e.LIVE_GAP and \
                    car["road"] != since["road"]:
                return car
        if time.monotonic() >= deadline:
            race_over_or_fail(game, reference, what, "the player car at rest, the road scrolling",
                              f"in one place since {since}", "not-at-rest", timeout)
        time.sleep(0.02)


def stopped_short_of_the_edge(car, what):
    """A car at rest at the left edge tells nothing of whether the key is still held (a slow
    machine may take that long to hand the finger's move or lift to the game)."""
    if car["left"] <= screens.EDGE_SLACK:
        raise ToldNothing(f"{what}: the car stood at the left edge")


def start_diagonally(session, game, reference):
    """A tap on Start; on the first race frame, fingers on Left and Up at once: the car goes up
    and to the left together. Lifted, they stop it on both axes: a finger on Down brings it
    back to the bottom edge, straight down, where it stands. (Early in the race: no traffic
    reaches the bottom before about 1.2 s.)"""
    first, _ = run_e2e.start_race(game, reference)
    span = screens.player_span(first)
    check(span and screens.bottom_touched(first, span), "the player car at the race start",
          "on the bottom edge", f"{span}", first)
    start = span[0]
    track_the_car(game)
    lifted = []

    def left_while_lifted(car):
        # Off the bottom edge, and further left on a later frame: both keys held at once (the
        # two fingers come down one after the other, a frame or two apart). By the car's middle
        # across: its outline on these rows changes as it goes up (mirrors, rounded corners),
        # the same way at both sides.
        if car["low"]:
            return False
        lifted.append(car)
        return car["left"] + car["right"] <= lifted[0]["left"] + lifted[0]["right"] - 8

    game.key_down("Left")
    game.key_down("Up")
    try:
        car_at_bottom(game, reference, "fingers on Left and Up at once: the car moving left and "
                      "up together", left_while_lifted)
    finally:
        game.key_up("Left")
        game.key_up("Up")
    game.key_down("Down")
    try:
        car_at_bottom(game, reference, "both fingers lifted, one on Down: the car back on the "
                      "bottom edge", lambda car: car["low"])
    finally:
        game.key_up("Down")
    rest = car_at_rest(game, reference, "both fingers lifted and Down: the car at rest")
    stopped_short_of_the_edge(rest, "lifting both fingers")
    check(rest["left"] <= start - 6 and rest["low"], "after the diagonal and Down",
          f"the car at rest left of x = {start - 5}, on the bottom edge", f"{rest}")
    print(f"  diagonal: from x = {start} to x = {rest['left']}, up and back down by Down")
    return rest["left"]


def slide_off(session, game, reference, start):
    """A finger on Left moves the car left from `start`, where it stands; slid off the button
    onto the page, still down, it no longer holds the key: the car stops."""
    away = page_background(game)
    game.key_down("Left")
    finger = game.fingers.pop("Left")
    try:
        car_at_bottom(game, reference, "a finger on Left: the car moving left",
                      lambda car: car["left"] <= start - 10)
        finger = dict(finger, x=away[0], y=away[1])
        game.touch("touchMove", [finger])
        rest = car_at_rest(game, reference, "a finger slid off Left, still down, stops the car")
        stopped_short_of_the_edge(rest, "sliding off Left")
    finally:
        game.finger_up(finger)
    print(f"  Left, then slid off: from x = {start} to x = {rest['left']}, where the car "
          "stopped")


CRASHED_BEFORE_SCORING = "crashed before scoring"


def crash_by_touch(session, game, reference):
    """The end-to-end tests' crash steps (run_e2e.crash_once) on the buttons, told nothing when
    the car crashed as the score was first read: the crash picture shows a score as well, and
    its pause may be over before the next screenshot, later in a race begun by other steps."""
    reader = session.text_reader(30)
    scored = run_e2e.wait_for_a_score(game, reference, reader)
    if scored == "crashed" or screens.shows_crash(scored, run_e2e.crash_colours(session)):
        return CRASHED_BEFORE_SCORING
    pictures, title = run_e2e.steer_into_traffic(game, reference)
    if not pictures:
        return "crashed as the score was read"
    pause = run_e2e.crash_pause(session, pictures)
    stood = run_e2e.check_crash_pause(pause, title)
    race_score, legible = run_e2e.last_legible_score(reader, pictures, pause)
    if race_score is None:
        return "traffic covered the score on every race picture before the crash"
    run_e2e.check_music_stops(game, title)
    shown = run_e2e.check_title_score(session, game, race_score,
                                      scored_in_the_pause=legible is pause)
    print(f"  crashed with \"Score: {race_score}\" on the road, the picture stood {stood:.2f} s, "
          f"the title screen shows \"Score: {shown}\"")
    return None


def touch_race(session, game, reference):
    try:
        slide_off(session, game, reference, start_diagonally(session, game, reference))
    except ToldNothing as why:
        return str(why)
    reason = crash_by_touch(session, game, reference)
    if reason != CRASHED_BEFORE_SCORING:
        return reason
    # Where the steering left the car, traffic often reaches it before any car has got past:
    # the crash steps then go on in the next race, started by touch from the title screen that
    # crash brought back, as a player would start it.
    back = wait_until(lambda: screens.is_title_screen(game.screenshot("title"), reference),
                      run_e2e.CRASH_PAUSE + 5, 0.1)
    if not back:
        return f"{reason}, and no title screen after that crash"
    print(f"  {reason}: the crash steps again in the next race")
    run_e2e.start_race(game, reference)
    return crash_by_touch(session, game, reference)


def case_touch_race(session):
    """A whole race on a phone by touch alone: the first tap shows the buttons, Start starts
    the race, fingers on two buttons steer diagonally, a finger slid off a button lets go of
    its key, the direction buttons drive into traffic, and the crash brings back the title
    screen with the race's score (in the next race, started by touch, where traffic hit the
    car before it scored)."""
    run_e2e.until_seen_through(
        "a race by touch, from Start to the crash", "a race not ended before its checks", 5,
        lambda attempt: open_touch_at_title(session, browser.PHONE_UPRIGHT),
        lambda game, reference: touch_race(session, game, reference))


def case_touch_audio(session):
    """On a phone the sound starts with the first tap (a touch's end, not its start, lets a
    browser start sound), and a tap starts it again whenever the browser has suspended it."""
    game = session.open_touch_game(browser.PHONE_UPRIGHT)
    game.find_canvas()
    run_e2e.wait_for_title(session, game, score=0, timeout=30)
    before = game.audio.sdl_context_state()
    check(before == "suspended", "before any tap: the game's audio context", '"suspended"',
          f"{before!r}")
    game.touch_at(*canvas_middle(game))
    state = wait_until(lambda: game.audio.sdl_context_state() == "running", 3, 0.05)
    check(state, "after the first tap: the game's audio context", '"running"',
          f"{game.audio.sdl_context_state()!r}")
    # Suspended as a browser does when another app takes the sound, or the tab is put away:
    # each time, the next tap starts it again.
    for key in ("space", "Up"):
        game.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "Module.SDL2.audioContext.suspend().then(function () { done(); });")
        check(game.audio.sdl_context_state() == "suspended", "the audio context suspended",
              '"suspended"', f"{game.audio.sdl_context_state()!r}")
        game.tap(key)
        state = wait_until(lambda: game.audio.sdl_context_state() == "running", 3, 0.05)
        check(state, f"after a tap on {key}: the suspended audio context", '"running" again',
              f"{game.audio.sdl_context_state()!r}")
    peak = game.audio.peak_during(1.5)
    check(peak > SILENCE_PEAK, "the music and the engine sound play during the start pause",
          f"a peak above {SILENCE_PEAK} on the 16-bit scale", f"{peak}")
    print(f"  audio context {before} -> running after the first tap, suspended -> running "
          f"after a tap on Start and again after a tap on Up, peak {peak}")


# On a game site: framed, hidden, paused


# Frames of a game site's page, from the game's own shape to one smaller than it.
FRAME_SIZES = [(480, 800), (360, 600), (300, 500)]

READ_FRAME_LAYOUT = """
var canvas = document.getElementById('canvas').getBoundingClientRect();
var controls = document.getElementById('controls');
var line = controls.getBoundingClientRect();
return {width: canvas.width, height: canvas.height, left: canvas.left, top: canvas.top,
        right: canvas.right, bottom: canvas.bottom, innerWidth: innerWidth,
        innerHeight: innerHeight, scrollWidth: document.documentElement.scrollWidth,
        scrollHeight: document.documentElement.scrollHeight,
        controlsShown: getComputedStyle(controls).display !== 'none',
        controlsBottom: line.bottom, controlsRight: line.right};
"""


def check_no_errors(game, where):
    errors = game.log("errors")
    check(not errors, f"{where}: the console", "no error", f"{errors}")


def check_framed_layout(game, width, height, where):
    """The canvas as large as fits the frame in its shape, wholly inside it, and nothing that
    would scroll; the controls line, where shown, inside the frame as well."""
    layout = game.script(READ_FRAME_LAYOUT)
    check((layout["innerWidth"], layout["innerHeight"]) == (width, height), f"{where}: the frame",
          f"{width} x {height}", f'{layout["innerWidth"]} x {layout["innerHeight"]}')
    largest = min(1.0, width / 480, height / 800)
    check(abs(layout["width"] - 480 * largest) <= 1 and abs(layout["height"] - 800 * largest) <= 1,
          f"{where}: the canvas as large as fits", f"{480 * largest:.0f} x {800 * largest:.0f}",
          f'{layout["width"]} x {layout["height"]}')
    check(layout["left"] >= 0 and layout["top"] >= 0 and layout["right"] <= width and
          layout["bottom"] <= height, f"{where}: the canvas inside the frame",
          f"inside (0, 0)-({width}, {height})",
          f'({layout["left"]}, {layout["top"]})-({layout["right"]}, {layout["bottom"]})')
    check(layout["scrollWidth"] <= width and layout["scrollHeight"] <= height,
          f"{where}: no scroll bar", f"the page within {width} x {height}",
          f'{layout["scrollWidth"]} x {layout["scrollHeight"]}')
    check(not layout["controlsShown"] or (layout["controlsBottom"] <= height and
                                          layout["controlsRight"] <= width),
          f"{where}: the controls line", "hidden, or wholly inside the frame",
          f'shown down to y = {layout["controlsBottom"]}')
    return layout


def back_to_the_top(game):
    """Scrolls the host page back to its top once the scroll that its keys started (which the
    browser animates) has ended: two reads 0.2 s apart agree."""
    last = [None]

    def settled():
        previous, last[0] = last[0], game.script("return window.scrollY")
        return previous is not None and previous == last[0]
    wait_until(settled, 5, 0.2)
    game.script("window.scrollTo(0, 0)")
    check(game.script("return window.scrollY") == 0, "the host page", "back at its top",
          f'at {game.script("return window.scrollY")}')


def host_scroll(game):
    game.in_host()
    try:
        return game.script("return window.scrollY")
    finally:
        game.in_frame()


def case_framed(session):
    """The game in a frame of a game site's page, from another origin, at 480 x 800, 360 x 600
    and 300 x 500: it takes no focus as it loads (the host page keeps its keys: Down scrolls it,
    Space there starts nothing), it takes the keys once clicked, and then the game's keys scroll
    neither the host page nor the frame; the canvas as large as fits, no scroll bar."""
    for width, height in FRAME_SIZES:
        where = f"a {width} x {height} frame"
        game = session.open_framed_game(width, height)
        game.find_canvas()
        run_e2e.wait_for_title(session, game, score=0, timeout=30)
        game.in_host()
        focus = game.script("return document.activeElement.tagName")
        check(focus == "BODY", f"{where}: as the game loads, the host page's focus",
              "on the host page's body, not on the frame", f"on {focus}")
        check(game.script("return window.scrollY") == 0, f"{where}: the host page as the game "
              "loads", "not scrolled", f'scrolled to {game.script("return window.scrollY")}')
        game.tap("space")
        back_to_the_top(game)
        game.tap("Down")
        scrolled = wait_until(lambda: game.script("return window.scrollY") > 0, 5, 0.05)
        keys = game.script("return rcgHostKeys")
        check(scrolled and keys == ["Space", "ArrowDown"], f"{where}: Space and Down before any "
              "click", "the host page's: Down scrolls it", f"keys {keys}, scrolled {scrolled}")
        back_to_the_top(game)
        game.in_frame()
        page = game.page_screenshot(f"framed-{width}x{height}")
        sound = game.audio.sdl_context_state()
        check(sound == "suspended", f"{where}: Space on the host page", "nothing in the game "
              "(its sound not started)", f"the game's audio context {sound!r}")
        run_e2e.wait_for_title(session, game, score=0, timeout=5)
        layout = check_framed_layout(game, width, height, where)

        game.in_host()
        frame = game.driver.find_element("id", "game-frame")
        ActionChains(game.driver).move_to_element(frame).click().perform()
        game.in_frame()
        focus = wait_until(lambda: game.script("return document.activeElement.id") == "canvas",
                           5, 0.05)
        check(focus, f"{where}: a click into the frame", "gives the canvas the keyboard focus",
              f'{game.script("return document.activeElement.id")!r}')
        for key in ("Down", "Up", "Left", "Right", "space"):
            game.tap(key)
        state = wait_until(lambda: game.audio.sdl_context_state() == "running", 5, 0.05)
        check(state, f"{where}: the keys after the click", "the game's (Space starts its sound)",
              f"the game's audio context {game.audio.sdl_context_state()!r}")
        frame_scrolled = game.script("return [window.scrollX, window.scrollY]")
        host_scrolled = host_scroll(game)
        check(frame_scrolled == [0, 0] and host_scrolled == 0,
              f"{where}: the game's keys", "scroll neither the frame nor the host page",
              f"frame at {frame_scrolled}, host page at {host_scrolled}")
        game.in_host()
        keys = game.script("return rcgHostKeys")
        check(keys.count("ArrowDown") <= 2 and "ArrowLeft" not in keys, f"{where}: after the click",
              "the keys go to the game, not the host page", f"the host page took {keys}")
        game.in_frame()
        check_no_errors(game, where)
        game.quit()
        print(f"  {where}: canvas {layout['width']} x {layout['height']}, controls "
              f"{'shown' if layout['controlsShown'] else 'hidden'}; page screenshot: {page}")


def presents_between(game, start, end):
    return [t for t in game.log("presents") if start < t < end]


def wait_for_frames_flowing(game, timeout):
    """Until the game presents at its rate (a race, or the title screen), by the page's stamps."""
    def flowing():
        now = game.script("return performance.now()")
        return len(presents_between(game, now - 500, now)) >= 20
    check(wait_until(flowing, timeout, 0.1), "frames", "presented at 60 a second",
          f"{len(game.log('presents'))} presents in all")


def check_stopped_and_silent(game, since, until, what):
    """No present from `since` to `until` (page times); the game's sound held within 2 s."""
    during = presents_between(game, since, until)
    check(not during, f"{what}: the game", "presents nothing",
          f"{len(during)} presents over {(until - since) / 1000:.1f} s, at "
          f"{[round(t - since, 1) for t in during]} ms; the page's visibility "
          f"{game.log('visibility')}")
    held = [t for t, state in game.log("sound") if t > since and state == "suspended"]
    if game.audio.sdl_context_state() is not None and game.log("sound"):
        check(held and held[0] - since <= 2000, f"{what}: the sound", "held within 2 s",
              f"{game.log('sound')} (stopped at {since:.0f})")


def check_goes_on_without_a_burst(game, since, what):
    """Frames again, and in the first half second no more than that time holds."""
    wait_for_frames_flowing(game, 10)
    first = presents_between(game, since, since + 500)
    check(len(first) <= 32, f"{what}: the first half second after", "at most 32 frames "
          "(no catching up)", f"{len(first)}")


def case_hidden_tab(session):
    """With another tab in front, on the title screen and in a race, the game presents
    nothing and its sound is held within 2 s; in front again, the race goes on from the same
    picture (score and positions), with no burst of frames."""
    game, _ = open_at_title(session)
    game_tab = game.driver.current_window_handle
    for when in ("title screen", "race"):
        if when == "race":
            game.tap("space")
            state = wait_until(lambda: game.audio.sdl_context_state() == "running", 5, 0.05)
            check(state, "Space", "starts the race and its sound", "the sound not started")
            wait_for_frames_flowing(game, 15)
        game.driver.switch_to.new_window("tab")
        game.driver.get("about:blank")
        behind_from = time.monotonic()
        # Hidden for 2.5 s by the test's clock: longer than the 2 s the sound may take.
        while time.monotonic() - behind_from < 2.5:
            time.sleep(0.1)
        game.driver.close()
        game.driver.switch_to.window(game_tab)
        shown = wait_until(lambda: len(game.log("visibility")) % 2 == 0 and
                           game.log("visibility")[-1][1] == "visible", 5, 0.05)
        check(shown, f"{when}: the game's tab", "hidden, then shown", f"{game.log('visibility')}")
        (hidden_at, _), (shown_at, _) = game.log("visibility")[-2:]
        what = f"{when}, hidden for {(shown_at - hidden_at) / 1000:.1f} s"
        check_stopped_and_silent(game, hidden_at, shown_at, what)
        at = [picture for t, state, picture in game.log("canvasAt") if state in
              ("hidden", "visible")][-2:]
        check(at[0] == at[1], f"{what}: the picture when shown again",
              "the one presented last before it was hidden", f"{at}")
        check_goes_on_without_a_burst(game, shown_at, what)
        game.screenshot(f"after-hidden-{when.replace(' ', '-')}")
        if when == "race":
            state = wait_until(lambda: game.audio.sdl_context_state() == "running", 5, 0.05)
            check(state, f"{what}: the sound", "going on once shown",
                  f"{game.audio.sdl_context_state()!r}")
        print(f"  {what}: no frame, sound {game.log('sound')[-2:]}")
    check_no_errors(game, "after the hidden tab")


def post_from_host(game, message):
    game.in_host()
    try:
        game.script("document.getElementById('game-frame').contentWindow.postMessage("
                    "arguments[0], '*')", message)
    finally:
        game.in_frame()


def check_frames_go_on(game, since, what):
    wait_until(lambda: game.script("return performance.now()") > since + 1000, 5, 0.05)
    count = len(presents_between(game, since, since + 1000))
    check(count >= 20, f"{what}", "ignored: the game goes on", f"{count} presents in 1 s")


def case_pause_message(session):
    """A game site's page pauses the game in its frame with {racingCarGame: 'pause'} and lets
    it go on with {racingCarGame: 'resume'}: while paused, no frames, the same picture and the
    sound held within 2 s. The same messages from another window than the host page, and
    other messages, are ignored."""
    game = session.open_framed_game(480, 800)
    game.find_canvas()
    run_e2e.wait_for_title(session, game, score=0, timeout=30)
    for what, send in (
            ("a pause from the frame's own window",
             lambda: game.script("window.postMessage({racingCarGame: 'pause'}, '*')")),
            ("another message from the host page",
             lambda: post_from_host(game, {"racingCarGame": "stop"})),
            ("a pause as a string from the host page",
             lambda: post_from_host(game, "pause"))):
        sent = len(game.log("messages"))
        send()
        wait_until(lambda: len(game.log("messages")) > sent, 5, 0.05)
        check_frames_go_on(game, game.log("messages")[-1][0], what)

    game.in_host()
    ActionChains(game.driver).move_to_element(
        game.driver.find_element("id", "game-frame")).click().perform()
    game.in_frame()
    game.tap("space")
    wait_for_frames_flowing(game, 15)
    sent = len(game.log("messages"))
    post_from_host(game, {"racingCarGame": "pause"})
    wait_until(lambda: len(game.log("messages")) > sent, 5, 0.05)
    paused_at = game.log("messages")[-1][0]
    # Paused for 2.5 s by the page's clock: longer than the 2 s the sound may take.
    wait_until(lambda: game.script("return performance.now()") > paused_at + 2500, 10, 0.1)
    picture = game.script("return rcgCanvasNow()")
    resumed = len(game.log("messages"))
    post_from_host(game, {"racingCarGame": "resume"})
    wait_until(lambda: len(game.log("messages")) > resumed, 5, 0.05)
    resumed_at = game.log("messages")[-1][0]
    check_stopped_and_silent(game, paused_at, resumed_at, "paused by the host page")
    before = [p for t, state, p in game.log("canvasAt") if state == "message"][-2]
    check(before == picture, "paused by the host page: the picture",
          "the same all through the pause", f"{before} at the pause, {picture} 2.5 s later")
    check_goes_on_without_a_burst(game, resumed_at, "resumed by the host page")
    state = wait_until(lambda: game.audio.sdl_context_state() == "running", 5, 0.05)
    check(state, "resumed by the host page: the sound", "going on",
          f"{game.audio.sdl_context_state()!r}")
    check_no_errors(game, "after the pause")
    print(f"  paused for {(resumed_at - paused_at) / 1000:.1f} s: no frame; "
          f"sound {game.log('sound')[-2:]}")



# Screens of 1, 2 and 3 device pixels to a CSS pixel.
PIXEL_RATIOS = (1, 2, 3)
# How many points the blend share round the score may exceed ratio 1's at 2 and 3.
SHARPNESS_MARGIN = 0.5


def case_sharpness(session):
    """At devicePixelRatio 2 and 3 the game is shown as sharp as at 1: the share of blended
    pixels round the score on the title screen, at the screen's own pixels, at most half a
    point above ratio 1's."""
    game, _ = open_at_title(session)
    shares = {}
    for ratio in PIXEL_RATIOS:
        share, shot, width = sharpness.score_blend_share(game.driver, ratio)
        path = game.session.next_path(f"score-at-ratio-{ratio}")
        with open(path, "wb") as out:
            out.write(shot)
        check(width == 480, f"ratio {ratio}: the canvas", "480 CSS pixels wide", f"{width}")
        shares[ratio] = 100 * share
        print(f"  ratio {ratio}: {shares[ratio]:.1f} % of the pixels round the score blended "
              f"({path})")
    for ratio in PIXEL_RATIOS[1:]:
        check(shares[ratio] <= shares[1] + SHARPNESS_MARGIN, f"ratio {ratio}: the score",
              f"at most {shares[1] + SHARPNESS_MARGIN:.1f} % blended pixels (ratio 1's "
              f"{shares[1]:.1f} % and {SHARPNESS_MARGIN} points)", f"{shares[ratio]:.1f} %")
    run_e2e.wait_for_title(session, game, score=0, timeout=10)
    game.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    check_no_errors(game, "after the ratios")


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
    "framed": web_case(case_framed),
    "hidden_tab": web_case(case_hidden_tab, timed=True),
    "pause_message": web_case(case_pause_message, timed=True),
    "sharpness": web_case(case_sharpness),
    "touch_layout": web_case(case_touch_layout),
    "touch_race": web_case(case_touch_race, timed=True),
    "touch_audio": web_case(case_touch_audio, timed=True),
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

#!/usr/bin/env python3
"""End-to-end tests of the real game binary in a real X server, played as a player would.

Usage: run_e2e.py --game BINARY [--wine] [--preload LIB]... --assets DIR --artifacts DIR CASE
       run_e2e.py --list timed|untimed|windows

Each CASE is one CTest test, one entry of the table CASES; the CMake lists of the Linux
(timed and untimed) and Windows tests are read from it through --list. Exits 0 when
every check holds, 1 with what was expected, what was seen and the screenshot's path when one
does not.
"""

import argparse
import dataclasses
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True  # leave no __pycache__ beside the sources
import harness  # noqa: E402
from harness import (  # noqa: E402
    AUDIO_BYTES_PER_SECOND, SILENCE_PEAK, TITLE, CheckFailed, Session, check, fail, wait_until)
import screens  # noqa: E402
import wayland  # noqa: E402

RACE_START_PAUSE = 4.0
CRASH_PAUSE = 1.0
QUIT_WITHIN = 1.0
# The longest the title screen may go unseen while the start pause is watched: long enough for
# one slow screenshot on a loaded machine, short against the 4 s it lasts.
PAUSE_WATCH_GAP = 1.5


STARTUP_ASSETS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                     os.pardir, "src", "startup_assets.hpp")


def startup_assets(header=STARTUP_ASSETS_HEADER):
    """The game's own list of what it reads as it starts (src/startup_assets.hpp): each path,
    relative to the asset root, by its name there, and the start-up files in the order the
    game reads them (its `files`)."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    paths = dict(re.findall(r'constexpr const char\* (\w+) = "([^"]+)";', text))
    listed = re.search(r"\bfiles = \{([^}]*)\}", text)
    names = re.findall(r"\w+", listed.group(1)) if listed else []
    unknown = [name for name in names if name not in paths]
    if not names or unknown:
        raise RuntimeError(f"{header}: no list `files = {{...}}` of the paths it defines "
                           f"(unknown: {unknown})")
    return paths, [paths[name] for name in names]


STARTUP_PATHS, STARTUP_FILES = startup_assets()
CAR_DIRECTORY = STARTUP_PATHS["car_directory"]
TITLE_PICTURE = STARTUP_PATHS["title_picture"]


# ---------------------------------------------------------------------------------------------
# Steps the cases share


def open_game(session, root_name="root", damage=None):
    game = session.start_game(session.asset_root(root_name, damage))
    game.find_window()
    return game


def wait_for_title(session, game, score=0, timeout=30):
    """The first screenshot that passes every title screen check. A game that has just opened
    its window on a busy machine may take seconds to draw into it: the deadline is generous."""
    picture = title_picture(session)
    reader = session.text_reader(40)
    deadline = time.monotonic() + timeout
    while True:
        frame = game.screenshot("title")
        try:
            screens.check_title_screen(frame, picture, reader, score)
            return frame
        except CheckFailed as error:
            if time.monotonic() >= deadline or not game.running():
                state = "running" if game.running() else f"ended ({game.process.returncode})"
                raise CheckFailed(f"{error}\n    the game: {state}, its stderr: "
                                  f"{game.report() or 'nothing'}") from None


def title_picture(session):
    if not hasattr(session, "title_picture"):
        session.title_picture = screens.expected_title_picture(session.assets_dir)
    return session.title_picture


def crash_colours(session):
    if not hasattr(session, "crash_colours"):
        session.crash_colours = screens.burst_colours(session.assets_dir)
    return session.crash_colours


def check_silent(game, what, frame=None):
    check(game.audio.wait_running(), f"{what}: the disk audio driver writes",
          "the captured audio file growing", f"{game.audio.size()} bytes", frame)
    size = game.audio.size()
    tail = game.audio.peak(max(0, size - AUDIO_BYTES_PER_SECOND // 2), size)
    now = game.audio.peak_during(0.5)
    check(max(tail, now) <= SILENCE_PEAK, f"{what}: no sound is playing",
          f"captured samples at most {SILENCE_PEAK} over the last second",
          f"peak {max(tail, now)}", frame)


def start_race(game, reference, during_pause=None):
    """Presses Space on the title screen (then calls `during_pause`); returns when the first race
    frame shows, with that frame and the time Space went down."""
    pressed_at = time.monotonic()
    game.tap("space")
    if during_pause:
        during_pause()
    frame = wait_until(lambda: race_frame_or_none(game, reference), RACE_START_PAUSE + 4, 0)
    if not frame:
        fail("Space starts a race", f"race frames within {RACE_START_PAUSE + 4:.0f} s",
             "the title screen all along", game.screenshot("no-race"))
    return frame, pressed_at


def race_frame_or_none(game, reference, label="race"):
    frame = game.screenshot(label)
    if screens.is_title_screen(frame, reference):
        game.session.relabel(frame, "title")
        return None
    return frame


def legible_race_frame(session, game, reference, first, timeout=1.5):
    """A race frame in which the score and the player car can be read: a traffic car passing
    over either makes a frame unreadable, so look at the next ones for a while."""
    reader = session.text_reader(30)
    frame = first
    deadline = time.monotonic() + timeout
    while True:
        if reader.read(frame, 80, 20, harness.BLACK) is not None and screens.player_span(frame):
            return frame
        if time.monotonic() >= deadline:
            return frame
        frame = race_frame_or_none(game, reference) or frame


def find_message_box(game, timeout=15):
    """The failure report as the player sees it: a message box titled "Racing Car Game", up
    on the screen (the box exists a moment before it is mapped). Not the game's own window of
    that title, which may still be there, closing, before the box: it is 480 by 800."""

    def is_box(window_id, name):
        if name != TITLE or window_id == game.window_id or \
                game.session.launch.message_box_type not in \
                game.x.window_property(window_id, "_NET_WM_WINDOW_TYPE"):
            return False
        info = game.x.run("xwininfo", "-id", str(window_id), check=False).stdout.decode()
        game_sized = f"Width: {harness.WIDTH}\n" in info and f"Height: {harness.HEIGHT}\n" in info
        return "IsViewable" in info and not game_sized

    def search():
        for window_id, name in game.x.top_level_windows():
            if is_box(window_id, name):
                return window_id
        if not game.running():
            return "ended"
        return None

    found = wait_until(search, timeout, 0.1)
    if found == "ended" or not found:
        frame = game.x.screenshot()
        game.session.save(frame, "no-message-box")
        fail("the failure report shows in a message box",
             f'a message box titled "{TITLE}" while the game waits for the player',
             f"the game ended with status {game.process.returncode}" if found == "ended"
             else f"no such window within {timeout} s", frame)
    return found


# ---------------------------------------------------------------------------------------------
# Cases: the window and the title screen


def case_window(session):
    game = open_game(session)
    wid = str(game.window_id)
    name = game.x.xdotool("getwindowname", wid).strip()
    check(name == TITLE, "the window title", f'"{TITLE}"', f'"{name}"')
    net_name = game.x.window_property(wid, "_NET_WM_NAME")
    check(f'"{TITLE}"' in net_name, "the window's _NET_WM_NAME", f'"{TITLE}"', net_name.strip())
    x, y, width, height = game.geometry
    check((width, height) == (480, 800), "the window size", "480x800", f"{width}x{height}")
    info = game.x.run("xwininfo", "-id", wid).stdout.decode()
    check("Width: 480" in info and "Height: 800" in info and "IsViewable" in info,
          "xwininfo of the window", "Width: 480, Height: 800, Map State: IsViewable", info)
    hints = game.x.window_property(wid, "WM_NORMAL_HINTS")
    check("minimum size: 480 by 800" in hints and "maximum size: 480 by 800" in hints,
          "the window is not resizable",
          "WM_NORMAL_HINTS minimum size = maximum size = 480 by 800", hints.strip())
    pid = game.x.window_property(wid, "_NET_WM_PID")
    check(pid.strip().endswith(f"= {game.process.pid}"), "the window belongs to the game",
          f"_NET_WM_PID = {game.process.pid}", pid.strip())


def case_title_screen(session):
    game = open_game(session)
    frame = wait_for_title(session, game, score=0)
    check_silent(game, "title screen", frame)


# ---------------------------------------------------------------------------------------------
# Cases: a race


def case_race_start(session):
    game = open_game(session)
    reference = wait_for_title(session, game)
    check_silent(game, "title screen before Space", reference)

    audio = game.audio
    pressed_at = time.monotonic()
    # The race pauses 4 s while the music starts: the title screen stays, the sound begins.
    # The engine sound lasts 1.7 s, so what plays from 2.5 s on is the music.
    marks = AudioMarks(audio, pressed_at, [0.0, 1.0, 2.5, 3.5])
    game.tap("space")
    try:
        check_pause_watched(watch_start_pause(game, reference, pressed_at), pressed_at,
                            "the title screen seen through the pause")
    finally:
        marks.join()
    first = audio.peak(marks.size_at(0.0), marks.size_at(1.0))
    check(first > SILENCE_PEAK, f"sound within {marks.noted_at(1.0):.2f} s of Space",
          f"captured peak above {SILENCE_PEAK}", f"{first}")
    music = audio.peak(marks.size_at(2.5), marks.size_at(3.5))
    check(music > SILENCE_PEAK, f"the music plays on {marks.noted_at(2.5):.2f}-"
          f"{marks.noted_at(3.5):.2f} s after Space (the engine sound lasts 1.7 s)",
          f"captured peak above {SILENCE_PEAK}", f"{music}")
    check_race_after_pause(session, game, reference, pressed_at)


class AudioMarks:
    """The size of the captured sound at given offsets (seconds) after `since`, noted by a
    thread of its own: screenshots, however slow, do not make a note late."""

    def __init__(self, audio, since, offsets):
        self._notes = {}
        self._thread = threading.Thread(target=self._note, args=(audio, since, offsets),
                                        daemon=True)
        self._thread.start()

    def _note(self, audio, since, offsets):
        for offset in offsets:
            time.sleep(max(0.0, since + offset - time.monotonic()))
            self._notes[offset] = (time.monotonic() - since, audio.size())

    def join(self):
        self._thread.join()

    def size_at(self, offset):
        return self._notes[offset][1]

    def noted_at(self, offset):
        """When the note for `offset` was really taken, in seconds after `since`."""
        return self._notes[offset][0]


def watch_start_pause(game, reference, pressed_at):
    """Screenshots through the race start pause after Space (pressed at `pressed_at`): each
    must still be the title screen `reference`. Returns the times they were taken."""
    seen_at = []
    while time.monotonic() - pressed_at < RACE_START_PAUSE - 0.4:
        frame = game.screenshot("pause")
        seen_at.append(frame.taken_at)
        if frame.data != reference.data:
            fail("the title screen stays during the 4 s pause after Space",
                 "the screen unchanged for 3.6 s after Space",
                 f"a different screen {frame.taken_at - pressed_at:.2f} s after Space", frame)
        time.sleep(0.1)
    return seen_at


def check_pause_watched(seen_at, pressed_at, what):
    """The screenshots of watch_start_pause covered the pause: none of it went unseen for more
    than PAUSE_WATCH_GAP, from Space to 3.6 s after it."""
    times = [pressed_at] + seen_at
    gaps = [later - earlier for earlier, later in zip(times, times[1:])]
    gaps.append(max(0.0, pressed_at + RACE_START_PAUSE - 0.4 - times[-1]))
    check(max(gaps) <= PAUSE_WATCH_GAP, what,
          f"a screenshot at least every {PAUSE_WATCH_GAP} s from Space to 3.6 s after it",
          f"{len(seen_at)} screenshot(s), the longest gap {max(gaps):.2f} s")


def check_race_after_pause(session, game, reference, pressed_at, race_frame=race_frame_or_none,
                           within=4.0):
    """The race frames that follow the start pause: not before it ends, and a whole race
    frame (road, five lane columns, the player car, the score). `race_frame` tells a race
    frame from a screenshot, or None; one comes `within` seconds."""
    frame = wait_until(lambda: race_frame(game, reference), within, 0)
    if not frame:
        fail("race frames after the pause", f"a race frame within {within:.0f} s",
             "none", game.screenshot("no-race"))
    at = frame.taken_at - pressed_at
    check(at >= RACE_START_PAUSE - 0.4, "the race starts after the pause",
          f"the first race frame at least {RACE_START_PAUSE - 0.4} s after Space", f"{at:.2f} s",
          frame)
    frame = legible_race_frame(session, game, reference, frame)
    screens.check_race_frame(frame, session.text_reader(30))


# How long after one screenshot the next is taken where the two must differ: a running race
# draws several frames in that time, however quickly a machine takes screenshots.
LIVE_GAP = 0.2


def player_left(game, reference, what, after=None, timeout=2.0):
    """The player car's left edge on the next race frame, taken at least LIVE_GAP after the
    frame `after` when one is given, with that frame; (None, None) once the race has ended
    (the title screen, or the crash picture)."""
    bursts = crash_colours(game.session)
    if after is not None:
        time.sleep(max(0.0, after.taken_at + LIVE_GAP - time.monotonic()))
    deadline = time.monotonic() + timeout
    while True:
        frame = race_frame_or_none(game, reference, "steer")
        if frame is None:
            return None, None
        # A crash of the player car draws a burst centred on it, so over the bottom rows.
        if screens.shows_crash(frame, bursts, harness.HEIGHT - 200):
            game.session.relabel(frame, "steer-crash")
            return None, None
        span = screens.player_span(frame)
        if span:
            return span[0], frame
        if time.monotonic() >= deadline:
            fail(what, "a race frame showing the player car alone on the bottom edge",
                 f"traffic on the bottom rows on every screenshot for {timeout:.1f} s", frame)


def car_stays(game, reference, left, frame, when, what, later_words):
    """Checks that on a race frame taken LIVE_GAP after `frame` the race goes on (the picture
    changes) with the player car's left edge still at `left`; False once the race has ended."""
    still, later = player_left(game, reference, what, after=frame)
    if still is None:
        return False
    check(later.data != frame.data, f"the race goes on {when}",
          "the picture changing (lanes scroll, traffic falls)", "the same picture", later)
    expected = f"left edge still at x = {left}" + (f" {later_words}" if later_words else "")
    check(still == left, what, expected, f"x = {still}", later)
    return True


def player_left_at_rest(game, reference, what, timeout=2.0):
    """The player car's left edge once it has stopped moving, with that frame: the same on two
    race frames LIVE_GAP apart while the race goes on (the lanes scroll). A key released a
    moment ago may still be on its way to the game, more so on a busy machine. (None, None)
    once the race has ended."""
    left, frame = player_left(game, reference, what)
    deadline = time.monotonic() + timeout
    while left is not None:
        later_left, later = player_left(game, reference, what, after=frame)
        if later_left is None or (later_left == left and later.data != frame.data):
            return later_left, later
        if time.monotonic() >= deadline:
            fail(what, "the player car at rest once the key is up",
                 f"still moving {timeout:.1f} s after the key went up: x = {left}, then "
                 f"x = {later_left}", later)
        left, frame = later_left, later
    return None, None


# No traffic car can reach the player car before about 1.2 s of race frames (from above the
# top edge at 9 pixels a frame at most), so these checks do their steering early in a race.
def steer_and_release(session, game, reference):
    first, _ = start_race(game, reference)
    span = screens.player_span(first)
    start = span[0] if span else None
    check(start is not None and
          screens.PLAYER_LEFT <= start <= screens.PLAYER_LEFT + screens.EDGE_SLACK,
          "the player car at the race start", f"left edge at x = {screens.PLAYER_LEFT}",
          f"x = {start}", first)
    game.hold("Left", 0.25)
    moved, frame = player_left_at_rest(game, reference, "steering left")
    if moved is None:
        return "the race ended while steering left"
    # Not at the left edge: the release stopped the car on its way there.
    check(screens.EDGE_SLACK < moved < start - 20, "holding Left moves the player car left",
          f"left edge between {screens.EDGE_SLACK + 1} and {start - 21} after 0.25 s of Left",
          f"x = {moved}", frame)
    if not car_stays(game, reference, moved, frame, "after Left is released",
                     "releasing Left stops the player car", f"{LIVE_GAP} s later"):
        return "the race ended after releasing Left"
    still = moved
    game.hold("Right", 0.2)
    right, frame = player_left_at_rest(game, reference, "steering right")
    if right is None:
        return "the race ended while steering right"
    check(right > still + 20, "holding Right moves the player car right",
          f"left edge beyond x = {still + 20} after 0.2 s of Right", f"x = {right}", frame)
    return None


def steer_to_the_edge(session, game, reference):
    # Pressed during the race start pause: the press waits in the queue for the first frame.
    try:
        first, _ = start_race(game, reference, lambda: game.key_down("Left"))
        time.sleep(max(0.0, 0.8 - (time.monotonic() - first.taken_at)))  # 240 px, 300 px/s
        # A loaded machine may run fewer frames a second: give the car a moment more.
        deadline = time.monotonic() + 1.0
        while True:
            edge, frame = player_left(game, reference, "at the left edge")
            if edge is None:
                return "the race ended on the way to the left edge"
            if edge <= screens.EDGE_SLACK or time.monotonic() >= deadline:
                break
        check(edge <= screens.EDGE_SLACK, "holding Left stops the car at the left edge",
              f"left edge at x = 0 (up to {screens.EDGE_SLACK} transparent columns)",
              f"x = {edge}", frame)
        if not car_stays(game, reference, edge, frame, "with the car at the left edge",
                         "the player car stays at the left edge while Left is held", ""):
            return "the race ended at the left edge"
    finally:
        game.key_up("Left")
    return None


def at_title(session, name):
    """A fresh game (its asset root named `name`) at its title screen, with that screen."""
    game = open_game(session, name)
    return game, wait_for_title(session, game)


def until_seen_through(what, expected, tries, start, play):
    """Plays `play(game, reference)` on fresh games, `start(attempt)` giving each one at its
    title screen with that screen, until a play returns None: every check ran. Anything else
    it returns says why that game told nothing (its race ended too early), and the next try
    starts; fails after `tries` of them."""
    reasons = []
    for attempt in range(tries):
        # A fresh game for each try: quicker than waiting for the last race to crash.
        game, reference = start(attempt)
        try:
            reason = play(game, reference)
        finally:
            game.quit()
        if reason is None:
            return
        print(f"  {what}: try {attempt + 1} told nothing: {reason}")
        reasons.append(reason)
    fail(what, f"{expected} in {tries} tries", "; ".join(reasons))


def case_steering(session):
    for part in (steer_and_release, steer_to_the_edge):
        until_seen_through(f"{part.__name__}: seen through in one race", "a race not ended early",
                           5, lambda attempt: at_title(session, f"{part.__name__}-{attempt}"),
                           lambda game, reference: part(session, game, reference))


def case_crash(session):
    until_seen_through("a crash seen after the race scored", "a race that scores before its crash",
                       5, lambda attempt: at_title(session, f"crash-{attempt}"),
                       lambda game, reference: race_into_a_crash(session, game, reference))


def race_into_a_crash(session, game, reference):
    start_race(game, reference)
    return crash_once(session, game, reference)


def crash_once(session, game, reference):
    """Drives one race into a crash and checks what follows. Returns why the race told nothing
    (it crashed before scoring, or traffic hid the score), or None when every check ran."""
    reader = session.text_reader(30)
    if wait_for_a_score(game, reference, reader) == "crashed":
        return "crashed before scoring"
    pictures, title = steer_into_traffic(game, reference)
    pause = crash_pause(session, pictures)
    stood = check_crash_pause(pause, title)
    race_score, legible = last_legible_score(reader, pictures, pause)
    if race_score is None:
        # Traffic over the score on every picture kept: nothing to compare the title with.
        return "traffic covered the score on every race picture before the crash"
    check_music_stops(game, title)
    shown = check_title_score(session, game, race_score, scored_in_the_pause=legible is pause)
    print(f"  crashed with \"Score: {race_score}\" on the road, the picture stood {stood:.2f} s, "
          f"the title screen shows \"Score: {shown}\"")
    return None


def wait_for_a_score(game, reference, reader):
    """Waits at the left edge until a car has got past (10 points): that race frame, or
    "crashed" when the race ended first."""
    game.hold("Left", 1.0)
    race = []
    scored = wait_until(lambda: scored_frame(game, reference, reader, race), 15, 0.2)
    if scored is None:
        fail("the score rises as traffic gets past", "a race frame with a score above 0 in 15 s",
             "none", race[-1] if race else None)
    return scored


class StillPicture:
    """One picture of the game window, when a screenshot first saw it, and how many screenshots
    in a row saw it."""

    def __init__(self, frame):
        self.frame = frame
        self.first_at = frame.taken_at
        self.shots = 1

    def seen_again(self):
        self.shots += 1


# The pictures kept from a race's end (each 1.1 MB): enough for the crash pause, the race frame
# drawn after it, and the last few race frames whose score can be read.
PICTURES_KEPT = 30


def steer_into_traffic(game, reference, timeout=25):
    """Steers from edge to edge, a second each way, until the title screen comes back. Returns
    the last pictures seen before it (StillPicture, oldest first) and the title screen."""
    pictures = []
    deadline = time.monotonic() + timeout
    key = "Right"
    switch_at = 0.0
    try:
        while time.monotonic() < deadline:
            if time.monotonic() >= switch_at:
                game.key_up("Left" if key == "Right" else "Right")
                game.key_down(key)
                key = "Left" if key == "Right" else "Right"
                switch_at = time.monotonic() + 1.0
            frame = game.screenshot("crash")
            if screens.is_title_screen(frame, reference):
                game.session.relabel(frame, "title-back")
                return pictures, frame
            if pictures and pictures[-1].frame.data == frame.data:
                pictures[-1].seen_again()
            else:
                pictures.append(StillPicture(frame))
                del pictures[:-PICTURES_KEPT]
    finally:
        game.key_up("Left")
        game.key_up("Right")
    fail("steering into traffic ends the race", f"the title screen within {timeout} s",
         "race frames all along", pictures[-1].frame if pictures else None)


def crash_pause(session, pictures):
    """The picture that stood during the crash pause: the last one before the title screen,
    or the one before it. After the pause the game draws one more race frame, without the
    bursts, before the title screen: a screenshot may catch it (more often under Wine, which
    shows each frame when the game next reads its events)."""
    check(pictures, "race pictures before the crash", "at least one", "the title screen at once")
    bursts = crash_colours(session)
    if len(pictures) >= 2 and screens.shows_crash(pictures[-2].frame, bursts) and \
            not screens.shows_crash(pictures[-1].frame, bursts):
        return pictures[-2]
    return pictures[-1]


def check_crash_pause(pause, title):
    """The last race picture, with the crash bursts, stands still for 1 s (give or take the
    time between two screenshots) before the title screen comes back. Returns how long it
    stood, in seconds."""
    stood = title.taken_at - pause.first_at
    check(pause.shots >= 2 and CRASH_PAUSE - 0.5 <= stood <= CRASH_PAUSE + 0.6,
          "the crash pause: the race picture stands still, then the title screen",
          f"the same race picture for about {CRASH_PAUSE:.0f} s",
          f"the picture seen {pause.shots} time(s) from {stood:.2f} s before the title screen",
          pause.frame)
    return stood


def last_legible_score(reader, pictures, pause):
    """The score on the pause's picture, or where a traffic car covers it, on the last race
    picture before it that shows it: (score, that StillPicture), or (None, None)."""
    upto = pictures.index(pause)
    for picture in reversed(pictures[:upto + 1]):
        score = reader.read(picture.frame, 80, 20, harness.BLACK)
        if score is not None:
            return score, picture
    return None, None


def check_music_stops(game, title):
    """Silence within the rest of the crash sound, and it stays."""
    audio = game.audio
    silent = wait_until(lambda: audio.peak_during(0.25) <= SILENCE_PEAK, 3, 0)
    check(silent, "the music stops after the crash",
          "silence within 3 s of the title screen's return", "sound still playing", title)
    after = audio.peak_during(1.0)
    check(after <= SILENCE_PEAK, "after the crash: the music stays off",
          f"captured samples at most {SILENCE_PEAK} for a second", f"peak {after}", title)


def check_title_score(session, game, race_score, scored_in_the_pause):
    """The title screen after the crash shows the race's score; returns the score it shows."""
    title = game.screenshot("title-after-crash")
    shown = screens.check_title_screen(title, title_picture(session), session.text_reader(40))
    if scored_in_the_pause:
        # A car that gets past or a pile-up in the very frame of the crash still counts, after
        # the picture that stood during the pause.
        check(race_score <= shown <= race_score + 20, "the title screen shows the race's score",
              f'"Score: {race_score}" as in the crash pause (or up to 20 more from the crash '
              f"frame)", f'"Score: {shown}"', title)
    else:
        check(shown >= race_score and shown % 10 == 0, "the title screen shows the race's score",
              f'at least "Score: {race_score}", the last legible score of the race',
              f'"Score: {shown}"', title)
    return shown


def scored_frame(game, reference, reader, race):
    frame = race_frame_or_none(game, reference, "scoring")
    if frame is None:
        return "crashed"
    race.append(frame)
    del race[:-3]
    score = reader.read(frame, 80, 20, harness.BLACK)
    return frame if score else None


# ---------------------------------------------------------------------------------------------
# Cases: quitting


def check_quits(game, since, within, how):
    within += game.session.launch.exit_allowance
    status = game.wait_exit(within - (time.monotonic() - since) + 0.05)
    took = time.monotonic() - since
    check(status is not None, f"{how} ends the game", f"exit within {within:.1f} s",
          "still running")
    check(status == 0, f"{how} ends the game normally", "exit status 0",
          f"signal {-status}" if status < 0 else f"status {status}: {game.report()}")
    check(took <= within + 0.05, f"{how} ends the game in time", f"within {within:.1f} s",
          f"{took:.2f} s")
    check("Racing Car Game:" not in game.report(), f"{how}: no failure report", "nothing on stderr",
          game.report())
    print(f"  {how}: status 0 after {took:.2f} s")


def case_close_on_title(session):
    game = open_game(session)
    wait_for_title(session, game)
    since = time.monotonic()
    game.x.send_close_message(game.window_id)
    check_quits(game, since, QUIT_WITHIN, "the window's close message on the title screen")


def case_close_in_start_pause(session):
    game = open_game(session)
    wait_for_title(session, game)
    pressed_at = time.monotonic()
    game.tap("space")
    time.sleep(1.0)
    game.x.send_close_message(game.window_id)
    check_quits(game, pressed_at, RACE_START_PAUSE + QUIT_WITHIN,
                "the window's close message during the race start pause")


def signal_in_race(number, how):
    """The system asking the game to end by signal `number` during a race."""
    def case(session):
        game = open_game(session)
        reference = wait_for_title(session, game)
        start_race(game, reference)
        since = time.monotonic()
        game.send_signal(number)
        check_quits(game, since, QUIT_WITHIN, how)
    return case


def case_sigint_on_title(session):
    game = open_game(session)
    wait_for_title(session, game)
    since = time.monotonic()
    game.send_signal(signal.SIGINT)
    check_quits(game, since, QUIT_WITHIN, "SIGINT on the title screen")


def case_sigpipe_report_to_gone_stderr(session):
    """stderr a pipe whose reader has gone (`game 2>&1 | head -0`): the failure report is
    still attempted, the message box shows, and the game exits with status 1, not by SIGPIPE."""
    root = session.asset_root("root", remove(TITLE_PICTURE))
    game = session.start_game(root, stderr_reader_gone=True)
    try:
        answer_message_box(session, game, "stderr a pipe whose reader has gone", 0)
    finally:
        game.stop()
    print("  status 1 after the report, with nobody reading stderr")


CLOSED_STREAMS = [("stderr closed (2>&-)", (2,)),
                  ("stdin, stdout and stderr closed", (0, 1, 2))]


def failure_with_streams_closed(session, index, name, closed):
    """Started without some of its standard descriptors, the game fails as ever: its box up,
    and status 1 once the player has answered it, never a hang (with stderr closed the X
    connection would take descriptor 2 and the report go into the X stream)."""
    root = session.asset_root(f"root{index}", remove("assets/menu_car.png"))
    game = session.start_game(root, closed=closed)
    try:
        answer_message_box(session, game, name, index)
    finally:
        game.stop()
    return "the box up, status 1 after Return"


FLOOD_PRESSES_PER_SECOND = 2700
FLOOD_SECONDS = 16
# What the game may still gather while the flood runs: SDL's event queue (at most 65535
# events) and the batch taken from it. A game that leaves the flood on the display connection
# grows by about 1.2 MB a second of it, without end.
FLOOD_MOST_GROWTH_MB = 12
FLOOD_QUIT_WITHIN = 10.0  # a 4 s race start pause and a 1 s crash pause may be under way


def case_key_flood(session):
    """A stuck or scripted keyboard pressing Space 2700 times a second: memory stays bounded,
    and SIGTERM after the flood ends the game within seconds."""
    game = session.start_game(session.asset_root("root"), env_changes=memory_measure_env(session))
    game.find_window()
    wait_for_title(session, game)
    resident, note = resident_memory_notes(game)
    presses = game.x.key_flood(0x20, FLOOD_PRESSES_PER_SECOND, FLOOD_SECONDS, note)
    check(game.running(), "the game lives through the flood", "still running",
          f"ended with status {game.process.returncode}: {game.report()}")
    seen = sorted(resident.items())
    check(len(seen) >= FLOOD_SECONDS // 2, "resident memory sampled through the flood",
          f"at least {FLOOD_SECONDS // 2} samples", f"{seen}")
    after_start = [mb for second, mb in seen if second >= 4]
    growth = max(after_start) - after_start[0]
    check(growth <= FLOOD_MOST_GROWTH_MB, "resident memory stays bounded during the flood",
          f"at most {FLOOD_MOST_GROWTH_MB} MB more than 4 s into it",
          f"{growth:.1f} MB more ({', '.join(f'{s} s: {mb:.0f} MB' for s, mb in seen)})")
    since = time.monotonic()
    game.send_signal(signal.SIGTERM)
    check_quits(game, since, FLOOD_QUIT_WITHIN, f"SIGTERM after a flood of {presses} presses")
    print(f"  resident memory {', '.join(f'{s} s: {mb:.0f} MB' for s, mb in seen)}; {growth:.1f} MB "
          "more than 4 s into the flood")


def sanitized(session):
    return any("libasan" in os.path.basename(library) for library in session.launch.preload)


def memory_measure_env(session):
    """What the game's environment needs for its resident memory to measure the game."""
    if not sanitized(session):
        return {}
    # AddressSanitizer holds freed blocks in a quarantine of 256 MB before reusing them, so
    # resident memory grows with every block SDL allocates and frees for an event (SDL 2.32
    # and SDL 3 do for each key) though the game keeps none: with a small quarantine the
    # measure is the game's own memory again.
    return {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=1"}


def resident_memory_notes(game):
    """A dict of the game's resident memory by whole second, and the function that notes it
    at a number of seconds elapsed."""
    resident = {}

    def note(elapsed):
        if game.running():
            resident[round(elapsed)] = game.resident_mb()

    return resident, note


# ---------------------------------------------------------------------------------------------
# Cases: what the desktop does to the game


FOCUS_FLOOD_PAIRS_PER_SECOND = 3000
FOCUS_FLOOD_LONGEST = 40.0  # seconds; the flood ends when the game does
FOCUS_FLOOD_HEAD_START = 2.0  # seconds of flood before Space is pressed
FOCUS_FLOOD_MOST_MB = 100
FOCUS_FLOOD_MOST_GROWTH_MB = 12


def case_focus_flood(session):
    """Another client forging FocusIn and FocusOut for the game's window 3000 pairs a second:
    Space still starts a race, frames keep coming, memory stays bounded, and SIGTERM still
    ends the game within a second (and a crash pause)."""
    game = session.start_game(session.asset_root("root"), env_changes=memory_measure_env(session))
    game.find_window()
    reference = wait_for_title(session, game)
    resident, note = resident_memory_notes(game)
    flooding = threading.Event()
    stop = threading.Event()
    sent = []

    def flood():
        def tick(elapsed):
            note(elapsed)
            if elapsed >= FOCUS_FLOOD_HEAD_START:
                flooding.set()
        sent.append(game.x.focus_flood(game.window_id, FOCUS_FLOOD_PAIRS_PER_SECOND,
                                       FOCUS_FLOOD_LONGEST, tick, stop))

    flooder = threading.Thread(target=flood, daemon=True)
    flooder.start()
    try:
        check(flooding.wait(FOCUS_FLOOD_HEAD_START + 10), "the flood runs",
              f"{FOCUS_FLOOD_HEAD_START:.0f} s of it", "not under way")
        first, _ = start_race(game, reference)
        later = wait_until(lambda: picture_other_than(game, first, "race"), 2.0, 0)
        check(later, "frames keep coming through the flood", "a frame other than the first "
              "race frame within 2 s", "the same picture", first)
        since = time.monotonic()
        game.send_signal(signal.SIGTERM)
        check_quits(game, since, QUIT_WITHIN + CRASH_PAUSE, "SIGTERM during the focus flood")
    finally:
        stop.set()
        flooder.join(timeout=10)
    seen = sorted(resident.items())
    summary = ", ".join(f"{s} s: {mb:.0f} MB" for s, mb in seen)
    check(len(seen) >= 3, "resident memory sampled through the flood", "at least 3 samples",
          summary)
    growth = max(mb for _, mb in seen) - seen[0][1]
    check(growth <= FOCUS_FLOOD_MOST_GROWTH_MB, "resident memory stays bounded during the flood",
          f"at most {FOCUS_FLOOD_MOST_GROWTH_MB} MB more than 1 s into it",
          f"{growth:.1f} MB more ({summary})")
    if not sanitized(session):
        check(max(mb for _, mb in seen) <= FOCUS_FLOOD_MOST_MB,
              "resident memory during the flood", f"at most {FOCUS_FLOOD_MOST_MB} MB", summary)
    print(f"  {sent[0] if sent else '?'} pairs sent; resident memory {summary}")


QUIT_SIGNALS = [("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT),
                ("SIGHUP (the terminal closing)", signal.SIGHUP)]


def quit_while_box_up(session, index, how, number):
    """The failure report's box is up and the system asks the game to end: the failure has
    happened already, so the game ends at once with status 1, and the box goes with it."""
    root = session.asset_root(f"root{index}", remove(TITLE_PICTURE))
    game = session.start_game(root)
    try:
        box_id, shot = drawn_message_box(session, game, how, index)
        since = time.monotonic()
        game.send_signal(number)
        within = QUIT_WITHIN + session.launch.exit_allowance
        status = game.wait_exit(within)
        took = time.monotonic() - since
        check(status is not None, f"{how} with the box up ends the game",
              f"exit within {within:.1f} s", "still running", shot)
        check(status == 1, f"{how} with the box up: the exit status",
              "1 (the failure has happened)",
              f"signal {-status}" if status < 0 else f"{status}", shot)

        def box_gone():
            return all(window_id != box_id for window_id, _ in game.x.top_level_windows())

        check(wait_until(box_gone, QUIT_WITHIN), f"{how} with the box up: the box goes",
              f"no window {box_id} within {QUIT_WITHIN:.0f} s of the exit", "still there",
              game.x.screenshot())
        check_report_names_the_missing_picture(session, game, root)
        return f"status 1 after {took:.2f} s, the box gone"
    finally:
        game.stop()


def case_second_screen(session):
    """DISPLAY naming the second screen of an X server with two: the window opens on that
    screen, centred in it, and the game plays there."""
    second = session.x.screen(1)
    game = session.start_game(session.asset_root("root"),
                              env_changes={"DISPLAY": second.display})
    game.x = second
    game.find_window()

    def on(view):
        return any(window_id == game.window_id for window_id, _ in view.top_level_windows())

    check(on(second) and not on(session.x.screen(0)), "the window opens on the screen named",
          f"a child of the root window of {second.display}", "on the first screen")
    width, height = second.screen_size()
    x, y, _, _ = game.geometry
    expected = ((width - harness.WIDTH) // 2, (height - harness.HEIGHT) // 2)
    check((x, y) == expected, "the window is centred on the second screen",
          f"at {expected} on its {width}x{height}", f"at {(x, y)}")
    wait_for_title(session, game)
    since = time.monotonic()
    second.send_close_message(game.window_id)
    check_quits(game, since, QUIT_WITHIN, "the close message on the second screen")


DISPLAY_LOSS_MODES = [("on the title screen", None), ("in the race start pause", "pause"),
                      ("during a race", "race")]
DISPLAY_LOST_REPORT = "Racing Car Game: the connection to the display was lost"


def display_lost(session, index, mode, when):
    """The X server goes away under the game: it ends with its own report of that and exit
    status 1, as on any other failure, within a second (or once the race start pause is
    over)."""
    with session.another_screen() as x:
        game = open_game(session, f"root{index}")
        reference = wait_for_title(session, game)
        deadline_from, within = None, QUIT_WITHIN
        if when == "pause":
            deadline_from = time.monotonic()
            game.tap("space")
            check(wait_until(lambda: game.audio.peak_during(0.2) > SILENCE_PEAK, 2.0, 0) and
                  screens.is_title_screen(game.screenshot("pause"), reference),
                  "the race start pause is under way", "the music playing, the title screen "
                  "still up", "not so")
            within = RACE_START_PAUSE + QUIT_WITHIN
        elif when == "race":
            start_race(game, reference)
            within = QUIT_WITHIN + CRASH_PAUSE  # a crash may be under way
        x.crash()
        since = deadline_from or time.monotonic()
        status = game.wait_exit(within - (time.monotonic() - since) + 0.05)
        took = time.monotonic() - since
        check(status is not None, f"the X server gone {mode}: the game ends",
              f"exit within {within:.1f} s", "still running")
        check(status == 1, f"the X server gone {mode}: the exit status", "1 (a normal exit)",
              f"signal {-status}" if status < 0 else f"{status}: {game.report()}")
        lines = game.report().strip().splitlines()
        check(len(lines) == 1 and lines[0].startswith(DISPLAY_LOST_REPORT),
              f"the X server gone {mode}: the report on stderr",
              f'one line "{DISPLAY_LOST_REPORT} ..."', game.report() or "nothing")
        return f"status 1 after {took:.2f} s: {lines[0]}"


# ---------------------------------------------------------------------------------------------
# Cases: displays


def free_display_number():
    """A display number on which no X server runs."""
    for number in range(600, 1000):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise RuntimeError("no free display number")


def check_no_display(session, name, env_changes):
    root = session.asset_root("root")
    game = session.start_game(root, "dummy", env_changes)
    status = game.wait_exit(15)
    check(status is not None, f"{name}: the game ends at once", "exit within 15 s",
          "still running (on a video driver that shows nothing)")
    check(status == 1, f"{name}: the exit status", "1 (a normal exit, no signal)", f"{status}")
    report = [line for line in game.report().splitlines() if line.startswith("Racing Car Game: ")]
    check(len(report) == 1 and "cannot open the window" in report[0] and
          "no display" in report[0], f"{name}: the report on stderr",
          '"Racing Car Game: cannot open the window: ... no display ..." with SDL\'s reasons',
          game.report() or "nothing")
    print(f"  {name}: {report[0]}")


def case_display_none(session):
    check_no_display(session, "no DISPLAY",
                     {"DISPLAY": None, "SDL_VIDEODRIVER": None, "WAYLAND_DISPLAY": None})


def case_display_dead(session):
    check_no_display(session, "DISPLAY naming a server that is not running",
                     {"DISPLAY": f":{free_display_number()}", "SDL_VIDEODRIVER": None,
                      "WAYLAND_DISPLAY": None})


def near(pixel, colour, slack):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


def check_plays_at_depth(session, depth, exact):
    """On a display of `depth` bits: the window opens, shows the title screen (exactly, or
    where the depth has fewer colours, its gray background and the title picture), Space
    starts a race with its five lane columns, and the close message ends the game with 0."""
    game = open_game(session)
    what = f"a display of depth {depth}"
    if exact:
        title = wait_for_title(session, game)
    else:
        def title_like():
            frame = game.screenshot("title")
            gray = sum(1 for _, _, c in frame.pixels(0, 0, 480, 140) if near(c, harness.GRAY, 8))
            picture = sum(1 for _, _, c in frame.pixels(40, 150, 400, 270)
                          if not near(c, harness.GRAY, 8))
            return frame if gray == 480 * 140 and picture >= 20000 else None
        title = wait_until(title_like, 10, 0.2)
        if not title:
            fail(f"{what}: the title screen", "rows 0-139 gray (within 8) and the title "
                 "picture at (40, 150)", "not so", game.screenshot("no-title"))
    game.tap("space")

    def race_like():
        frame = game.screenshot("race")
        if frame.data == title.data:
            return None
        return frame if screens.lane_columns(frame) == \
            [(x, x + screens.LANE_WIDTH - 1) for x in screens.LANE_XS] else None

    race = wait_until(race_like, RACE_START_PAUSE + 6, 0.2)
    if not race:
        fail(f"{what}: Space starts a race", "a race frame with the five white lane columns "
             f"within {RACE_START_PAUSE + 6:.0f} s", "none", game.screenshot("no-race"))
    since = time.monotonic()
    game.x.send_close_message(game.window_id)
    check_quits(game, since, QUIT_WITHIN + CRASH_PAUSE, f"the close message on {what}")


def case_display_depth30(session):
    check_plays_at_depth(session, 30, exact=True)


def case_display_depth16(session):
    check_plays_at_depth(session, 16, exact=False)


def case_display_depth8(session):
    """Depth 8 (a palette of 256 colours): SDL 2 has no framebuffer for it either way, so the
    game ends with the failure report naming the window's drawing surface; SDL 3 refuses such
    a display when video starts, and the report names the window and SDL's reason."""
    game = session.start_game(session.asset_root("root"))
    try:
        answer_message_box(session, game, "a display of depth 8", 0)
    finally:
        game.stop()
    report = game.report()
    if sdl_draws_its_box_without_core_fonts():
        wanted = "Racing Car Game: cannot open the window: the video system did not start: " \
            "Palettized video modes are no longer supported"
    else:
        wanted = "Racing Car Game: cannot get the window's drawing surface"
    check(wanted in report, "a display of depth 8: the report on stderr", wanted,
          report or "nothing")
    print(f"  {report.strip().splitlines()[0]}")


# ---------------------------------------------------------------------------------------------
# Cases: failures, as a table


def remove(relative):
    def damage(root):
        path = os.path.join(root, relative)
        if os.path.isdir(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    return damage


def truncate(relative):
    def damage(root):
        path = os.path.join(root, relative)
        size = os.path.getsize(path)
        # A WAV cut short in its data still plays (SDL reads what is there): cut it inside the
        # header. A picture or a font cut in half cannot be decoded.
        keep = 24 if path.endswith(".wav") else size // 2
        with open(path, "r+b") as f:
            f.truncate(keep)
    return damage


def garbage(relative):
    def damage(root):
        noise = bytes((i * 7919 + 13) * 104729 % 251 for i in range(4096))
        with open(os.path.join(root, relative), "wb") as f:
            f.write(noise)
    return damage


def cars_without_png(root):
    cars = os.path.join(root, CAR_DIRECTORY)
    for name in os.listdir(cars):
        os.rename(os.path.join(cars, name), os.path.join(cars, name[:-4] + ".bmp"))
    with open(os.path.join(cars, "README"), "w") as f:
        f.write("no pictures\n")


def only_a_wide_car(root):
    cars = os.path.join(root, CAR_DIRECTORY)
    shutil.rmtree(cars)
    os.makedirs(cars)
    subprocess.run(["convert", os.path.join(root, TITLE_PICTURE), "-resize",
                            "480x100!", os.path.join(cars, "wide.png")], check=True, timeout=30)


def failure_rows(group):
    """(name, damage, audio driver, at Space, what stderr must name: a path under the root or
    a phrase)."""
    if group == "missing":
        return [(f"{f} missing", remove(f), "disk", False, f)
                for f in STARTUP_FILES] + [
            (f"{CAR_DIRECTORY} missing", remove(CAR_DIRECTORY), "disk", False, CAR_DIRECTORY)]
    if group == "truncated":
        return [(f"{f} truncated", truncate(f), "disk", False, f)
                for f in STARTUP_FILES]
    if group == "garbage":
        return [(f"{f} garbage", garbage(f), "disk", False, f)
                for f in STARTUP_FILES]
    return [
        (f"{CAR_DIRECTORY} holds no .png", cars_without_png, "disk", True, CAR_DIRECTORY),
        ("a car picture 480 wide", only_a_wide_car, "disk", True, f"{CAR_DIRECTORY}/wide.png"),
        ("no audio device", None, "no-such-audio-driver", False, "no usable audio device"),
    ]


def drawn_message_box(session, game, name, index):
    """The failure report's message box, up and drawn, with the game waiting behind it: its
    window id and its screenshot."""
    box_id = find_message_box(game)

    def drawn_box():
        # The box settles its size and place and paints its text and button once it is
        # mapped: wait for that.
        try:
            x, y, width, height = game.x.geometry(box_id)
        except subprocess.CalledProcessError:
            return None  # gone
        shot = game.x.screenshot().crop(x, y, width, height)
        colours = {}
        for _, _, c in shot.pixels(0, 0, width, height):
            colours[c] = colours.get(c, 0) + 1
        drawn = width * height - max(colours.values())
        return (shot, drawn) if drawn >= 200 else None

    shot, drawn = wait_until(drawn_box, 5, 0.1) or (game.x.screenshot(), 0)
    session.save(shot, f"message-box-{index}")
    check(drawn >= 200, f"{name}: the message box shows its text",
          "at least 200 pixels other than its background", f"{drawn}", shot)
    check(game.running(), f"{name}: the game waits while its report shows",
          "still running with the message box up",
          f"ended with status {game.process.returncode}", shot)
    return box_id, shot


def answer_message_box(session, game, name, index):
    """The failure report's message box, as the player meets it: up, drawn, the game waiting
    behind it; Return dismisses it and the game exits with status 1. Returns its screenshot."""
    box_id, shot = drawn_message_box(session, game, name, index)
    game.x.xdotool("windowfocus", "--sync", str(box_id), "key", "Return")
    status = game.wait_exit(5)
    if status is None:
        focus = game.x.run("xdotool", "getwindowfocus", check=False).stdout.decode().strip()
        after = game.x.screenshot()
        session.save(after, f"message-box-{index}-after-return")
        fail(f"{name}: Return on the message box ends the game", "exit within 5 s",
             f"still running (message box {box_id}, focus on {focus})", after)
    check(status == 1, f"{name}: the exit status", "1 (a normal exit, no signal)",
          f"signal {-status}" if status < 0 else f"{status}", shot)
    return shot


def run_failure(session, index, name, damage, audio_driver, at_space, must_name):
    root = session.asset_root(f"root{index}", damage)
    game = session.start_game(root, audio_driver)
    try:
        if at_space:
            game.find_window()
            wait_for_title(session, game)
            game.tap("space")
        shot = answer_message_box(session, game, name, index)
        cores = [f for f in os.listdir(root) if f.startswith("core")]
        check(not cores, f"{name}: no core dump", "no core file", f"{cores}", shot)
        wanted = session.launch.game_path(os.path.join(os.path.realpath(root), must_name)) \
            if must_name.startswith("assets") else must_name
        report = game.report()
        check("Racing Car Game: " in report and wanted in report,
              f"{name}: the report on stderr names what failed", f'a line naming "{wanted}"',
              report or "nothing", shot)
        return report.strip().splitlines()[-1]
    finally:
        game.stop()


def table_case(rows, run_row, what):
    """A case that runs `run_row(session, index, *row)` for each of `rows()` (whose first item
    names the row), says how each went, and fails when any went wrong."""
    def case(session):
        problems = []
        for index, row in enumerate(rows()):
            try:
                result = run_row(session, index, *row)
                print(f"  ok: {row[0]}: {result}")
            except CheckFailed as error:
                print(f"  FAILED: {error}")
                problems.append(row[0])
        if problems:
            raise CheckFailed(f"{len(problems)} {what} went wrong: {', '.join(problems)}")
    return case


def failure_case(group):
    return table_case(lambda: failure_rows(group), run_failure, "failure case(s)")


def sdl_draws_its_box_without_core_fonts():
    """Whether the SDL 2 the game runs on is SDL 3 under sdl2-compat, as on Debian testing:
    its X11 message box has a font of its own (SDL 2 itself draws it with the X server's core
    fonts only), and it refuses palette displays."""
    return harness.sdl_is_sdl3_under_compat()


def check_report_names_the_missing_picture(session, game, root):
    report = game.report()
    wanted = session.launch.game_path(os.path.join(os.path.realpath(root), TITLE_PICTURE))
    check(any(wanted in line for line in report.strip().splitlines()),
          "the report on stderr names the file", f'a line naming "{wanted}"', report or "nothing")
    return report


def check_box_of_sdl_without_core_fonts(session, game, root):
    answer_message_box(session, game, "SDL 3's box without the core fonts", 0)
    report = check_report_names_the_missing_picture(session, game, root)
    check("could not be shown" not in report, "stderr has no word of a box that could not be "
          "shown", "no such line", report)
    print("  SDL 3 drew its own message box")


def case_failure_without_x_fonts(session):
    """An X server without the core fonts (only its built-in "fixed"), and no zenity: where SDL
    cannot draw its message box there (SDL 2), the report on stderr says so, with SDL's reason,
    and the game ends; SDL 3 draws its box all the same."""
    root = session.asset_root("root", remove(TITLE_PICTURE))
    game = session.start_game(root, env_changes={"PATH": session.path_without("zenity")})
    if sdl_draws_its_box_without_core_fonts():
        check_box_of_sdl_without_core_fonts(session, game, root)
        return
    status = game.wait_exit(15)
    if status is None:
        fail("no message box can be drawn: the game still ends", "exit within 15 s",
             "still running", game.x.screenshot())
    check(status == 1, "the exit status", "1 (a normal exit, no signal)", f"{status}")
    report = check_report_names_the_missing_picture(session, game, root)
    box = [line for line in report.strip().splitlines() if "message box" in line]
    check(len(box) == 1 and box[0].startswith("Racing Car Game: ") and
          "could not be shown: " in box[0] and len(box[0].split("could not be shown: ")[1]) > 0,
          "stderr says that the message box could not be shown, and why",
          "one line \"...message box ... could not be shown: <SDL's reason>\"", report)
    print(f"  {box[0]}")


def case_failure_box_through_zenity(session):
    """Where zenity is there, as on a GNOME desktop, and SDL cannot draw its own message box (no
    X core fonts), the report goes to zenity, naming the file, and the game exits 1: SDL 2.26
    and SDL 3 call zenity themselves, the game does where SDL does not (SDL 2.32)."""
    stand_in, record = session.stand_in("zenity", "4.0.5")
    root = session.asset_root("root", remove(TITLE_PICTURE))
    path = stand_in + os.pathsep + session.path_without("zenity")
    game = session.start_game(root, env_changes={"PATH": path})
    status = game.wait_exit(15)
    check(status == 1, "the report through zenity: the exit status", "1 (a normal exit)",
          "still running" if status is None else f"{status}")
    check(os.path.exists(record), "the report reaches zenity", "the stand-in zenity called",
          f"not called; stderr: {game.report()}")
    with open(record, "rb") as f:
        arguments = f.read().decode(errors="replace").split("\0")[:-1]
    wanted = os.path.join(os.path.realpath(root), TITLE_PICTURE)

    def after(option):
        return arguments[arguments.index(option) + 1] if option in arguments[:-1] else None

    check(after("--title") == TITLE and wanted in (after("--text") or ""),
          "zenity is asked to show the report", f'--title "{TITLE}" and a --text naming "{wanted}"',
          f"{arguments}")
    report = game.report()
    check(wanted in report and "could not be shown" not in report,
          "stderr has the report, and no word of a box that could not be shown",
          f'a line naming "{wanted}"', report or "nothing")
    print(f"  zenity {' '.join(repr(a) for a in arguments)}")


# ---------------------------------------------------------------------------------------------
# Cases: the window on the player's screen (its size, its frame, a resize)


DOCK_HEIGHT = 40
# A screen where the 480x800 window fits as it is, without a window manager: where the
# reference pictures come from.
REFERENCE_SCREEN = ["-screen", "0", "1280x1024x24"]


def reference_title_screen(session):
    """The title screen as the game draws it where its window fits at 480x800: from a game on
    an X server of its own, and checked as every title screen is."""
    if not hasattr(session, "reference_title"):
        with session.another_screen(REFERENCE_SCREEN):
            game = open_game(session, "reference")
            session.reference_title = wait_for_title(session, game)
            game.stop()
    return session.reference_title


def expected_window_size(area, frame, display_scale=1.0):
    """The window size the game must pick: the largest scale, up to the display's (1 where the
    desktop sets no Xft.dpi), at which the window with its frame fits the work area."""
    left, right, top, bottom = frame
    scale = min(display_scale, (area[2] - left - right) / harness.WIDTH,
                (area[3] - top - bottom) / harness.HEIGHT)
    return int(harness.WIDTH * scale + 0.5), int(harness.HEIGHT * scale + 0.5)


def settled_window(game, timeout=10, display_scale=1.0):
    """The game window's geometry and frame once it has the size it picks for the screen and
    its whole frame is inside the work area (it opens at 480x800, then changes size and
    moves): ((x, y, width, height), frame extents)."""
    area = game.x.work_area()
    seen = []

    def settled():
        frame = game.x.frame_extents(game.window_id)
        geometry = game.x.client_geometry(game.window_id)
        seen.append((geometry, frame))
        right_size = geometry[2:] == expected_window_size(area, frame, display_scale)
        return (geometry, frame) if right_size and framed_inside(geometry, frame, area) else None

    found = wait_until(settled, timeout, 0.1)
    if not found:
        (x, y, w, h), frame = seen[-1]
        left, right, top, bottom = frame
        fail("the window takes the size that fits the work area, and its whole frame is "
             "inside it (title bar reachable, bottom above the dock)",
             f"{expected_window_size(area, frame, display_scale)} inside {area} within "
             f"{timeout} s (frame left, right, top, bottom {frame})",
             f"{w}x{h}, its frame from ({x - left}, {y - top}) to ({x + w + right}, "
             f"{y + h + bottom})", game.screenshot("window-size"))
    return found


def framed_inside(geometry, frame, area):
    (x, y, w, h), (left, right, top, bottom) = geometry, frame
    return (x - left >= area[0] and y - top >= area[1] and x + w + right <= area[0] + area[2]
            and y + h + bottom <= area[1] + area[3])


def differing_share(frame, reference, tolerance):
    """The share of pixels whose channels differ by more than `tolerance` between two pictures
    of the same size."""
    if (frame.width, frame.height) != (reference.width, reference.height):
        return 1.0
    a, b = frame.data, reference.data
    if a == b:
        return 0.0
    differing = sum(1 for i in range(0, len(a), 3)
                    if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]),
                           abs(a[i + 2] - b[i + 2])) > tolerance)
    return differing / (len(a) // 3)


def off_the_scaled_title(session, frame, box):
    """The share of the pixels of the picture at `box` (left, top, right, bottom) of `frame`
    that differ by more than 2 from the title screen scaled to that size by the game's
    scaler, and that scaled title."""
    left, top, right, bottom = box
    wanted = session.scaled(reference_title_screen(session), right - left + 1, bottom - top + 1)
    shown = frame.crop(left, top, wanted.width, wanted.height)
    return differing_share(shown, wanted, 2), wanted


def wait_for_picture(game, wanted, what, label, timeout=15):
    """The first window screenshot that shows `wanted` (at most 0.1 % of its pixels more than
    2 off); fails with the last one after `timeout` seconds."""
    shares = []

    def shown():
        frame = game.screenshot(label)
        shares.append(differing_share(frame, wanted, 2))
        return frame if shares[-1] <= 0.001 else None

    frame = wait_until(shown, timeout, 0.1)
    if not frame:
        last = game.screenshot(label + "-last")
        game.session.save(wanted, label + "-expected")
        fail(what, f"the reference scaled the same way ({wanted.width}x{wanted.height}), at "
             "most 0.1 % of the pixels more than 2 off",
             f"{shares[-1]:.1%} of the pixels off; the game {game.running() and 'running' or 'ended'}"
             f", its stderr: {game.report() or 'nothing'}", last)
    return frame


def picture_other_than(game, picture, label):
    """The window's screenshot when it shows something other than `picture` (more than 1 %
    of its pixels changed), else None."""
    frame = game.screenshot(label)
    if differing_share(frame, picture, 2) <= 0.01:
        game.session.relabel(frame, label + "-unchanged")
        return None
    return frame


def _is_road_scaled(c):
    # Between the gray road and the white markings the smooth scaling blends grays.
    return c[0] == c[1] == c[2] and c[0] >= GRAY_LEVEL


GRAY_LEVEL = harness.GRAY[0]


def scaled_player_span(frame):
    """(left, right) of the one car on the bottom rows of a scaled race frame, or None."""
    rows = range(frame.height - 1, frame.height - 1 - int(81 * frame.height / harness.HEIGHT), -1)
    return screens.single_span([x for x in range(frame.width)
                                if any(not _is_road_scaled(frame.pixel(x, y)) for y in rows)])


def check_player_car_in_view(session, game, title, scale):
    """After Space, the race's first frames show the player car whole: on the window's bottom
    edge (which is inside the work area) at its starting place."""
    game.tap("space")
    frame = wait_until(lambda: picture_other_than(game, title, "race"), RACE_START_PAUSE + 6, 0)
    check(frame, "Space starts a race", f"race frames within {RACE_START_PAUSE + 6:.0f} s",
          "the title screen all along", game.screenshot("no-race"))
    if scale == 1.0:
        frame = legible_race_frame(session, game, title, frame)
        screens.check_race_frame(frame, session.text_reader(30))
        return frame
    deadline = time.monotonic() + 2.0
    span = scaled_player_span(frame)
    while span is None and time.monotonic() < deadline:  # traffic passing over the bottom rows
        frame = game.screenshot("race")
        span = scaled_player_span(frame)
    check(span is not None, "the player car on the bottom edge of the scaled race frame",
          "exactly one car on the bottom rows", "none or several", frame)
    left, right = span
    slack = screens.EDGE_SLACK + 2
    check(abs(left - screens.PLAYER_LEFT * scale) <= slack * scale + 1,
          "the player car's left edge, scaled", f"x = {screens.PLAYER_LEFT * scale:.0f}",
          f"x = {left}", frame)
    check(40 * scale - 2 <= right - left + 1 <= 64 * scale + 2, "the player car's width, scaled",
          f"{40 * scale:.0f} to {64 * scale:.0f} pixels", f"{right - left + 1}", frame)
    bottom = [y for y in (frame.height - 1, frame.height - 2)
              if any(not _is_road_scaled(frame.pixel(x, y)) for x in range(left, right + 1))]
    check(bottom, "the player car's bottom on the window's bottom edge",
          "car pixels on the last two rows", "road only", frame)
    return frame


def set_x_resources(x, text):
    """The X resources of the display, as a desktop sets them with xrdb as the session starts
    (read by every program that connects after that)."""
    subprocess.run(["xrdb", "-nocpp", "-load"], input=text.encode(), env=x.env,
                   capture_output=True, timeout=10, check=True)


def fit_case(width, height, dpi=None, exactly=None, race=True):
    """The window on a screen of `width` by `height` with openbox and a dock, the desktop's
    Xft.dpi set to `dpi` where given: the size that fits the work area at the display's scale
    (`exactly` that, where given), and the title screen and (with `race`) a race shown in
    it."""
    def case(session):
        reference = reference_title_screen(session)
        area = session.x.work_area()
        check(area[1] + area[3] == height - DOCK_HEIGHT, "the dock is left out of the work area",
              f"a work area ending at y = {height - DOCK_HEIGHT}", f"{area}")
        if dpi:
            set_x_resources(session.x,
                            f"Xft.antialias:\t1\nXft.dpi:\t{dpi}\nXft.rgba:\trgb\n")
        game = open_game(session)
        (x, y, w, h), (left, right, top, bottom) = settled_window(
            game, display_scale=(dpi or 96) / 96)
        print(f"  Xft.dpi {dpi or 'unset'}, work area {area}, frame {left}/{right}/{top}/"
              f"{bottom}: window {w}x{h} at ({x}, {y})")
        if exactly:
            check((w, h) == exactly, f"at Xft.dpi {dpi}: the window's size", f"{exactly}",
                  f"{(w, h)}", game.screenshot("window-size"))
        hints = game.x.window_property(game.window_id, "WM_NORMAL_HINTS")
        check(f"minimum size: {w} by {h}" in hints and f"maximum size: {w} by {h}" in hints,
              "the window is not resizable", f"minimum size = maximum size = {w} by {h}",
              hints.strip())
        scale = 1.0 if (w, h) == (harness.WIDTH, harness.HEIGHT) else h / harness.HEIGHT
        wanted = reference if scale == 1.0 else session.scaled(reference, w, h)
        title = wait_for_picture(game, wanted, "the title screen, scaled to the window",
                                 "title")
        if scale == 1.0:
            check(title.data == reference.data, "where 480x800 fits: the title screen as today",
                  "pixel for pixel the reference", "a difference", title)
        if race:
            check_player_car_in_view(session, game, title, scale)
    return case


def letterboxed(session, reference, width, height):
    """What a window of `width` by `height` must show of the 480x800 `reference`: scaled to the
    largest size of its shape that fits (the full height where the width that takes fits),
    centred on black."""
    w, h = int(harness.WIDTH * height / harness.HEIGHT + 0.5), height
    if w > width:
        w, h = width, min(height, int(harness.HEIGHT * width / harness.WIDTH + 0.5))
    inner = reference if (w, h) == (reference.width, reference.height) else \
        session.scaled(reference, w, h)
    x0, y0 = (width - w) // 2, (height - h) // 2
    rows = []
    for y in range(height):
        if y0 <= y < y0 + h:
            rows.append(bytes(3 * x0) + inner.row(y - y0) + bytes(3 * (width - w - x0)))
        else:
            rows.append(bytes(3 * width))
    return harness.Frame(width, height, b"".join(rows))


def resize_case(width, height):
    """A window resized anyway (here by xdotool, with no window manager to refuse it): the game
    shows its screen scaled into it, centred on black, and plays on."""
    def case(session):
        game = open_game(session)
        reference = wait_for_title(session, game)
        wid = str(game.window_id)
        game.x.xdotool("windowmove", wid, "0", "0")  # wholly on the screen at either size
        game.x.xdotool("windowsize", wid, str(width), str(height))
        shown = wait_until(lambda: game.x.client_geometry(wid)[2:] == (width, height), 10, 0.1)
        check(shown, "the X server resizes the window", f"{width}x{height}",
              f"{game.x.client_geometry(wid)[2:]}")
        title = wait_for_picture(game, letterboxed(session, reference, width, height),
                                 f"a window resized to {width}x{height}: the title screen "
                                 "letterboxed", "resized-title")
        game.tap("space")
        frame = wait_until(lambda: picture_other_than(game, title, "resized-race"),
                           RACE_START_PAUSE + 6, 0)
        check(frame is not None and game.running(), "a race runs in the resized window",
              "race frames after Space, the game running",
              f"{'no race frame' if frame is None else 'a race frame'}, the game "
              f"{'running' if game.running() else 'ended'}: {game.report() or 'no report'}",
              frame)
        check("Racing Car Game:" not in game.report(), "no failure reported",
              "nothing on stderr from the game", game.report(), frame)
    return case


# Sizes for a window resized and resized back before the game draws its next frame: a bounce
# (as a window manager may do, or xdotool with none), and a flood across every size from 1x1 to
# 10000x10000. Each ends at the size the window had (480x800, where the game had presented its
# own surface unscaled), or at a size of another shape.
RESIZE_BOUNCE = [(600, 1000), (480, 800)]
RESIZE_FLOOD = [(1, 1), (10000, 10000), (1, 10000), (10000, 1)] + [
    (1 + i * 2477 % 10000, 1 + i * 7919 % 10000) for i in range(1, 41)]


def road_drawn_or_none(game, reference):
    """A screenshot of a race frame, or None: the window may show nothing (black) while the
    game, paused, has not drawn on it since the X server resized it."""
    frame = race_frame_or_none(game, reference)
    if not frame:
        return None
    samples = range(0, len(frame.data), 3 * 7)
    gray = sum(1 for i in samples if frame.data[i:i + 3] == bytes(harness.GRAY))
    return frame if gray >= len(samples) // 3 else None


def window_size_or_none(game):
    """The game window's (width, height), or None once it is gone."""
    try:
        return game.x.client_geometry(game.window_id)[2:]
    except subprocess.CalledProcessError:
        return None


def undone_resize_rows(sizes):
    """(name, when, sizes, the size it ends at): on the title screen, in a race, and in the race
    start pause."""
    ends = [("on the title screen", "title", (480, 800)), ("in a race", "race", (480, 800)),
            ("in the race start pause", "pause", (480, 800))]
    if sizes is RESIZE_FLOOD:
        ends.append(("on the title screen, ending at 700x700", "title", (700, 700)))
    return [(name, when, sizes + [end], end) for name, when, end in ends]


def undone_resize(session, index, name, when, sizes, end):
    """The window resized through `sizes` by xdotool in one go, faster than the game draws:
    the game plays on, its screen letterboxed in the size the window ends at, no report."""
    game = open_game(session, f"root{index}")
    try:
        return resize_and_play_on(session, game, name, when, sizes, end)
    except subprocess.CalledProcessError:  # xwininfo or xwd on a window that is gone
        fail(f"{name}: the game window stays", "the window there, the game playing",
             f"the window gone; the game {'running' if game.running() else 'ended'}: "
             f"{game.report() or 'no report'}")
    finally:
        game.stop()  # out of the next row's way


def resize_and_play_on(session, game, name, when, sizes, end):
    reference = wait_for_title(session, game)
    wid = str(game.window_id)
    game.x.xdotool("windowmove", wid, "0", "0")  # wholly on the screen at the sizes it ends at
    pressed_at = None
    if when == "race":
        start_race(game, reference)
    elif when == "pause":
        pressed_at = time.monotonic()
        game.tap("space")
        check(wait_until(lambda: game.audio.peak_during(0.2) > SILENCE_PEAK, 10, 0),
              f"{name}: the race start pause is under way", "the race music playing",
              "silence", game.screenshot("no-pause"))
    game.x.xdotool(*[a for w, h in sizes for a in ("windowsize", wid, str(w), str(h))])
    if pressed_at is not None:
        resized_in = time.monotonic() - pressed_at
        check(resized_in < RACE_START_PAUSE, f"{name}: the resizes are over within the pause",
              f"less than {RACE_START_PAUSE} s after Space", f"{resized_in:.2f} s")
    check(wait_until(lambda: window_size_or_none(game) == end, 10, 0.1),
          f"{name}: the X server resizes the window", f"{end[0]}x{end[1]}",
          f"{window_size_or_none(game) or 'no window'}; the game "
          f"{'running' if game.running() else 'ended'}: {game.report() or 'no report'}")
    if when == "pause":
        check_race_after_pause(session, game, reference, pressed_at,
                               road_drawn_or_none, RACE_START_PAUSE + 4)
    elif when == "race":
        before = game.screenshot("race-before")
        frame = wait_until(lambda: picture_other_than(game, before, "race-after"), 5, LIVE_GAP)
        check(frame, f"{name}: the race goes on", "a picture other than the last within 5 s",
              "the same picture all along", game.screenshot("race-stopped"))
        frame = legible_race_frame(session, game, reference, frame)
        screens.check_race_frame(frame, session.text_reader(30))
    else:
        title = wait_for_picture(game, letterboxed(session, reference, *end),
                                 f"{name}: the title screen letterboxed in {end[0]}x{end[1]}",
                                 "title-after")
        game.tap("space")
        check(wait_until(lambda: picture_other_than(game, title, "race"),
                         RACE_START_PAUSE + 6, 0), f"{name}: a race follows",
              "race frames after Space", "the title screen all along",
              game.screenshot("no-race"))
    check(game.running() and "Racing Car Game:" not in game.report(),
          f"{name}: the game plays on", "running, nothing reported",
          f"{'running' if game.running() else 'ended'}: {game.report() or 'no report'}",
          game.screenshot("after"))
    return f"{len(sizes)} sizes, ending at {end[0]}x{end[1]}: plays on"


WINE_DPI_KEY = r"HKCU\Control Panel\Desktop"


def set_wine_dpi(session, dpi):
    """Wine's display scaling for the programs started next (96 is 100 %, 144 is 150 %).
    Waits for the prefix's wineserver to end, with the setting saved: the next program then
    starts a new one, whose desktop is this session's X server."""
    session.x.run("wineserver", "-w", timeout=60)
    session.x.run("wine", "reg", "add", WINE_DPI_KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                  "/d", str(dpi), "/f", timeout=60)
    session.x.run("wineserver", "-w", timeout=60)


def wine_fit_case(screen, dpi, exactly=None):
    """The Windows build under Wine, at a DPI of `dpi`, on a screen of `screen` pixels: the
    window inside the work area with room for a title bar above it, of the screen's shape, and
    `exactly` (width, height) where given, else as tall as the work area allows. With no window
    manager the work area is the whole screen, and Wine keeps the frame it reckons with to
    itself; with one (the cases on OPENBOX, a dock beside it), the window manager's frame must
    lie inside the work area."""
    def case(session):
        check(session.launch.wine, "a case of the Windows build", "--wine", "the Linux build")
        set_wine_dpi(session, dpi)
        try:
            check_wine_window(session, screen, dpi, exactly)
        finally:
            for game in session.games:
                game.stop()  # the wineserver waits for every program of the prefix
            set_wine_dpi(session, 96)
    return case


def check_wine_window(session, screen, dpi, exactly):
    game = open_game(session)
    wanted = exactly or "smaller than 480x800"
    area = game.x.work_area()

    def frame():
        # Without a window manager nobody draws a frame: leave room for a title bar.
        return game.x.frame_extents(game.window_id) if session.desktop else (0, 0, 20, 0)

    def placed():
        # The window changes size first, then moves.
        geometry = game.x.client_geometry(game.window_id)
        size = geometry[2:]
        right_size = size == exactly if exactly else size[1] < harness.HEIGHT
        return geometry if right_size and framed_inside(geometry, frame(), area) else None

    geometry = wait_until(placed, 10, 0.1)
    x, y, w, h = geometry or game.x.client_geometry(game.window_id)
    left, right, top, bottom = frame()
    print(f"  DPI {dpi} on {screen[0]}x{screen[1]}, work area {area}: client area {w}x{h} at "
          f"({x}, {y}), frame {left}/{right}/{top}/{bottom}")
    check(geometry, f"DPI {dpi} on {screen[0]}x{screen[1]}: the window's client area, its frame "
          "(or room for a title bar) inside the work area",
          f"{wanted} inside {area} within 10 s", f"{w}x{h} at ({x}, {y})",
          game.screenshot("wine-size"))
    check(abs(w - h * harness.WIDTH / harness.HEIGHT) <= 1, "the window's shape", "480:800",
          f"{w}x{h}")
    if not exactly:
        below = area[1] + area[3] - (y + h + bottom)
        check(below <= 12, "as tall as the work area allows",
              "at most a frame's bottom edge (12 pixels) left below it", f"{below} pixels")

    def gray_share(frame):
        samples = range(0, len(frame.data), 3 * 11)
        return sum(1 for i in samples if frame.data[i:i + 3] == bytes(harness.GRAY)) / len(samples)

    shares = []

    def title_drawn():
        frame = game.screenshot("wine-title")
        shares.append(gray_share(frame))
        return frame if shares[-1] >= 0.5 else None

    check(wait_until(title_drawn, 15, 0.1), "the title screen fills the window",
          "at least half of it GRAY within 15 s", f"{shares[-1]:.0%}",
          game.screenshot("wine-title-last"))


# ---------------------------------------------------------------------------------------------
# The cases


LINUX, WINDOWS, WEB = "linux", "windows", "web"


@dataclasses.dataclass(frozen=True)
class Case:
    """Everything known of one case; the table below, and run_web.py's, hold one a name.

    `play(session)` plays it. `timed`: it times what the game does against the clock (the 4 s
    race start pause, the 1 s crash pause, quitting within a second, traffic reaching the
    player), so CTest runs it alone. `xvfb`: options for its X server beyond the usual ones (a
    later -screen 0 replaces the usual screen). `desktop`: (window manager, dock height) to run
    on that X server, or None for a bare one. `platforms`: the builds it plays, each a list
    that CMake reads through --list: LINUX (tests/e2e), WINDOWS (the zip under Wine,
    tests/windows), WEB (run_web.py's cases)."""
    play: object
    timed: bool = False
    xvfb: tuple = ()
    desktop: object = None
    platforms: frozenset = frozenset({LINUX})


def screen(width, height, depth=24, number=0):
    """Xvfb's options for screen `number` of `width` by `height` pixels of `depth` bits."""
    return ("-screen", str(number), f"{width}x{height}x{depth}")


def weston_screen(width, height):
    """Xvfb's options for weston's X11 back end with an output of `width` by `height`: a screen
    twice as tall, whose pointer starts at its middle, below weston's window. Weston sees the
    pointer of its window only from the pointer's entering it, which a window mapped under the
    pointer may never tell it."""
    return screen(width, 2 * height)


LINUX_AND_WINDOWS = frozenset({LINUX, WINDOWS})
WINDOWS_ONLY = frozenset({WINDOWS})
OPENBOX = ("openbox", DOCK_HEIGHT)
# Only the font that the X server has built in: as on a machine without xfonts-base.
BUILT_IN_FONT_ONLY = ("-fp", "built-ins")

CASES = {
    "window": Case(case_window, platforms=LINUX_AND_WINDOWS),
    "title_screen": Case(case_title_screen, platforms=LINUX_AND_WINDOWS),
    "race_start": Case(case_race_start, timed=True, platforms=LINUX_AND_WINDOWS),
    "steering": Case(case_steering, timed=True, platforms=LINUX_AND_WINDOWS),
    "crash": Case(case_crash, timed=True, platforms=LINUX_AND_WINDOWS),
    "quit_close_on_title": Case(case_close_on_title, timed=True, platforms=LINUX_AND_WINDOWS),
    "quit_close_in_start_pause": Case(case_close_in_start_pause, timed=True),
    "quit_sigterm_in_race": Case(signal_in_race(signal.SIGTERM, "SIGTERM during a race"),
                                 timed=True),
    "quit_sigint_on_title": Case(case_sigint_on_title, timed=True),
    "failures_missing": Case(failure_case("missing"), platforms=LINUX_AND_WINDOWS),
    "failures_truncated": Case(failure_case("truncated")),
    "failures_garbage": Case(failure_case("garbage")),
    "failures_cars_and_audio": Case(failure_case("cars_and_audio"),
                                    platforms=LINUX_AND_WINDOWS),
    "failure_without_x_fonts": Case(case_failure_without_x_fonts, xvfb=BUILT_IN_FONT_ONLY),
    "failure_box_through_zenity": Case(case_failure_box_through_zenity,
                                       xvfb=BUILT_IN_FONT_ONLY),
    "quit_sighup_in_race": Case(signal_in_race(signal.SIGHUP,
                                               "SIGHUP (the terminal closing) during a race"),
                                timed=True),
    "quit_sigpipe_report_to_gone_stderr": Case(case_sigpipe_report_to_gone_stderr),
    "failure_streams_closed": Case(table_case(lambda: CLOSED_STREAMS,
                                              failure_with_streams_closed, "start(s)")),
    "key_flood": Case(case_key_flood, timed=True),
    "display_none": Case(case_display_none),
    "display_dead": Case(case_display_dead),
    "display_depth30": Case(case_display_depth30, timed=True, xvfb=screen(480, 800, 30)),
    "display_depth16": Case(case_display_depth16, timed=True, xvfb=screen(480, 800, 16)),
    # Wide enough for the failure report's message box.
    "display_depth8": Case(case_display_depth8, xvfb=screen(1280, 1024, 8)),
    "desktop_focus_flood": Case(case_focus_flood, timed=True),
    # Two screens, the second of another size than the first.
    "desktop_second_screen": Case(case_second_screen, timed=True,
                                  xvfb=screen(1024, 900, number=1)),
    "desktop_quit_while_box_up": Case(table_case(lambda: QUIT_SIGNALS, quit_while_box_up,
                                                 "quit signal(s)"), timed=True),
    "desktop_display_lost": Case(table_case(lambda: DISPLAY_LOSS_MODES, display_lost,
                                            "mode(s)"), timed=True),
    "fit_1366x768_openbox": Case(fit_case(1366, 768), xvfb=screen(1366, 768), desktop=OPENBOX),
    "fit_1280x720_openbox": Case(fit_case(1280, 720), xvfb=screen(1280, 720), desktop=OPENBOX),
    "fit_1920x1080_openbox": Case(fit_case(1920, 1080), xvfb=screen(1920, 1080),
                                  desktop=OPENBOX),
    "resize_larger": Case(resize_case(600, 1000)),
    # On Wayland compositors (wayland.py): weston's output is a window on the Xvfb.
    "wayland_weston_1366x768": Case(wayland.case_weston(1366, 768, 1),
                                    xvfb=weston_screen(1366, 768)),
    "wayland_weston_1280x720": Case(wayland.case_weston(1280, 720, 1),
                                    xvfb=weston_screen(1280, 720)),
    "wayland_weston_close": Case(wayland.case_weston_close, xvfb=weston_screen(1366, 768)),
    "wayland_weston_lost_in_race": Case(wayland.case_weston_lost_in_race,
                                        xvfb=weston_screen(1366, 768)),
    "wayland_weston_lost_with_events_queued": Case(wayland.case_weston_lost_with_events_queued,
                                                   xvfb=weston_screen(1366, 768)),
    "wayland_weston_seatless": Case(wayland.case_weston_seatless),
    "wayland_weston_xwayland": Case(wayland.case_weston_xwayland,
                                    xvfb=weston_screen(1366, 768)),
    "wayland_mutter_close": Case(wayland.case_mutter_close, xvfb=weston_screen(1366, 768)),
    "wayland_sway_floating": Case(wayland.case_sway(floating=True)),
    "wayland_sway_tiled": Case(wayland.case_sway(floating=False)),
    "wayland_sway_close": Case(wayland.case_sway_close),
    # A laptop's dense screen: the picture at the output's own pixels.
    "wayland_sway_2732x1536_scale2": Case(wayland.case_sway_scaled(2732, 1536, 2,
                                                                   off_the_scaled_title)),
    "wayland_sway_2560x1440_scale2": Case(wayland.case_sway_scaled(2560, 1440, 2,
                                                                   off_the_scaled_title)),
    "wayland_sway_1920x1080_scale1_5": Case(wayland.case_sway_scaled(1920, 1080, 1.5,
                                                                     off_the_scaled_title)),
    "wayland_sway_1920x1080_scale1_25": Case(wayland.case_sway_scaled(1920, 1080, 1.25,
                                                                      off_the_scaled_title)),
    "wayland_sway_1366x768_scale1": Case(wayland.case_sway_scaled(1366, 768, 1,
                                                                  off_the_scaled_title)),
    "resize_smaller": Case(resize_case(480, 700)),
    "resize_undone_bounce": Case(table_case(lambda: undone_resize_rows(RESIZE_BOUNCE),
                                            undone_resize, "moment(s)"), timed=True),
    "resize_undone_flood": Case(table_case(lambda: undone_resize_rows(RESIZE_FLOOD),
                                           undone_resize, "moment(s)"), timed=True),
    "fit_3840x2160_dpi144_openbox": Case(fit_case(3840, 2160, dpi=144, exactly=(720, 1200)),
                                         xvfb=screen(3840, 2160), desktop=OPENBOX),
    "fit_3840x2160_dpi192_openbox": Case(fit_case(3840, 2160, dpi=192, exactly=(960, 1600)),
                                         xvfb=screen(3840, 2160), desktop=OPENBOX),
    # Too short for 2x: as tall as the work area allows.
    "fit_1920x1080_dpi192_openbox": Case(fit_case(1920, 1080, dpi=192), xvfb=screen(1920, 1080),
                                         desktop=OPENBOX),
    # 100 %, said outright: the window and its title screen as where nothing is said (whose
    # race fit_1920x1080_openbox plays).
    "fit_1920x1080_dpi96_openbox": Case(fit_case(1920, 1080, dpi=96, exactly=(480, 800),
                                                 race=False),
                                        xvfb=screen(1920, 1080), desktop=OPENBOX),
    "fit_wine_1366x768": Case(wine_fit_case((1366, 768), 96), xvfb=screen(1366, 768),
                              platforms=WINDOWS_ONLY),
    "fit_wine_1366x768_dpi144": Case(wine_fit_case((1366, 768), 144), xvfb=screen(1366, 768),
                                     platforms=WINDOWS_ONLY),
    "fit_wine_1920x1440_dpi144": Case(wine_fit_case((1920, 1440), 144, exactly=(720, 1200)),
                                      xvfb=screen(1920, 1440), platforms=WINDOWS_ONLY),
    "fit_wine_1366x768_openbox": Case(wine_fit_case((1366, 768), 96), xvfb=screen(1366, 768),
                                      desktop=OPENBOX, platforms=WINDOWS_ONLY),
    "fit_wine_1366x768_dpi144_openbox": Case(wine_fit_case((1366, 768), 144),
                                             xvfb=screen(1366, 768), desktop=OPENBOX,
                                             platforms=WINDOWS_ONLY),
}


def list_cases(cases, which, native=LINUX):
    """Prints, one a line for CMake, the names of the cases of `cases` that `which` asks for:
    "timed" or "untimed", those of the script's `native` platform that are timed or not;
    "windows", those of the Windows build."""
    if which not in ("timed", "untimed", WINDOWS):
        print(f"--list takes timed, untimed or {WINDOWS}, not {which!r}", file=sys.stderr)
        return 2
    platform = WINDOWS if which == WINDOWS else native
    for name, case in cases.items():
        if platform in case.platforms and (which == WINDOWS or case.timed == (which == "timed")):
            print(name)
    return 0


class Interrupted(BaseException):
    pass


def _interrupt(number, _frame):
    raise Interrupted(f"signal {number}")


def main():
    if sys.argv[1:2] == ["--list"]:
        return list_cases(CASES, sys.argv[2])
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    parser.add_argument("--wine", action="store_true",
                        help="the game is a Windows .exe, started through Wine")
    parser.add_argument("--preload", action="append", default=[],
                        help="a library loaded into the game before its own (LD_PRELOAD)")
    parser.add_argument("--assets", required=True)
    parser.add_argument("--scaler",
                        help="the program that scales pictures as the game does "
                        "(scale_picture.cpp), for the cases of a scaled window")
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--deadline", type=int, default=100,
                        help="seconds after which the case gives up and cleans up")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    case = CASES[args.case]
    platform = WINDOWS if args.wine else LINUX
    if platform not in case.platforms:
        parser.error(f"{args.case} is not a case of the {platform} build")
    return run_case(
        args.case, case.play, args.artifacts, args.deadline,
        lambda: Session(harness.Launch(os.path.abspath(args.game), args.wine,
                                       [os.path.abspath(p) for p in args.preload]),
                        os.path.abspath(args.assets), os.path.abspath(args.artifacts),
                        case.xvfb, case.desktop, args.scaler and os.path.abspath(args.scaler)))


def run_case(name, case, artifacts, deadline, open_session):
    """Runs `case` in the session `open_session()` gives, within `deadline` seconds; prints
    PASS or FAIL with what went wrong and returns the exit status."""
    # Stop cleanly (and so stop what was started) when CTest or a person interrupts.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGALRM):
        signal.signal(number, _interrupt)
    signal.alarm(deadline)
    started = time.monotonic()
    try:
        with open_session() as session:
            case(session)
    except CheckFailed as error:
        print(f"FAIL {name}: {error}")
        print(f"(screenshots of this run: {artifacts})")
        return 1
    except harness.Skipped as error:
        print(f"SKIP {name}: {error}")
        return harness.SKIPPED_STATUS
    except Interrupted as error:
        print(f"FAIL {name}: interrupted by {error} after {time.monotonic() - started:.0f} s")
        return 1
    except Exception:
        traceback.print_exc(file=sys.stdout)
        print(f"FAIL {name}: the harness broke (above)")
        return 1
    finally:
        signal.alarm(0)
    print(f"PASS {name} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

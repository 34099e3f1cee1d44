#!/usr/bin/env python3
"""End-to-end tests of the real game binary in a real X server, played as a player would.

Usage: run_e2e.py --game BINARY --assets DIR --artifacts DIR CASE

Each CASE is one CTest test (see CMakeLists.txt). Exits 0 when every check holds, 1 with
what was expected, what was seen and the screenshot's path when one does not.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # leave no __pycache__ beside the sources
import harness  # noqa: E402
from harness import (  # noqa: E402
    AUDIO_BYTES_PER_SECOND, SILENCE_PEAK, TITLE, CheckFailed, Session, check, fail, wait_until)
import screens  # noqa: E402

RACE_START_PAUSE = 4.0
CRASH_PAUSE = 1.0
QUIT_WITHIN = 1.0


# ---------------------------------------------------------------------------------------------
# Steps the cases share


def open_game(session, root_name="root", damage=None):
    game = session.start_game(session.asset_root(root_name, damage))
    game.find_window()
    return game


def wait_for_title(session, game, score=0, timeout=10):
    """The first screenshot that passes every title screen check."""
    picture = title_picture(session)
    reader = session.text_reader(40)
    deadline = time.monotonic() + timeout
    while True:
        frame = game.screenshot("title")
        try:
            screens.check_title_screen(frame, picture, reader, score)
            return frame
        except CheckFailed:
            if time.monotonic() >= deadline or not game.running():
                raise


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
    """The failure report as the player sees it: a dialog window titled "Racing Car Game", up
    on the screen (the box exists a moment before it is mapped)."""

    def search():
        for window_id, name in game.x.top_level_windows():
            if name == TITLE and window_id != game.window_id and "DIALOG" in \
                    game.x.window_property(window_id, "_NET_WM_WINDOW_TYPE") and \
                    "IsViewable" in game.x.run("xwininfo", "-id", str(window_id),
                                               check=False).stdout.decode():
                return window_id
        if not game.running():
            return "ended"
        return None

    found = wait_until(search, timeout, 0.1)
    if found == "ended" or not found:
        frame = game.x.screenshot()
        game.session.save(frame, "no-message-box")
        fail("the failure report shows in a message box",
             f'a dialog window titled "{TITLE}" while the game waits for the player',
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
    marks = {0.0: audio.size()}
    game.tap("space")
    # The race pauses 4 s while the music starts: the title screen stays, the sound begins.
    wanted_marks = [1.0, 2.5, 3.5]
    shots = 0
    while time.monotonic() - pressed_at < RACE_START_PAUSE - 0.4:
        frame = game.screenshot("pause")
        shots += 1
        if frame.data != reference.data:
            fail("the title screen stays during the 4 s pause after Space",
                 "the screen unchanged for 3.6 s after Space",
                 f"a different screen {frame.taken_at - pressed_at:.2f} s after Space", frame)
        while wanted_marks and time.monotonic() - pressed_at >= wanted_marks[0]:
            marks[wanted_marks.pop(0)] = audio.size()
        time.sleep(0.1)
    check(shots >= 5, "screenshots during the pause", "at least 5", f"{shots}")
    check(set(marks) == {0.0, 1.0, 2.5, 3.5}, "audio sampled during the pause",
          "at 1.0, 2.5 and 3.5 s", f"{sorted(marks)}")
    first = audio.peak(marks[0.0], marks[1.0])
    check(first > SILENCE_PEAK, "sound within a second of Space",
          f"captured peak above {SILENCE_PEAK}", f"{first}")
    music = audio.peak(marks[2.5], marks[3.5])
    check(music > SILENCE_PEAK, "the music plays on 2.5-3.5 s after Space (the engine sound lasts "
          "1.7 s)", f"captured peak above {SILENCE_PEAK}", f"{music}")

    frame = wait_until(lambda: race_frame_or_none(game, reference), 4.0, 0)
    if not frame:
        fail("race frames after the pause", "a race frame within 8 s of Space",
             "the title screen still", game.screenshot("no-race"))
    at = frame.taken_at - pressed_at
    check(at >= RACE_START_PAUSE - 0.4, "the race starts after the pause",
          f"the first race frame at least {RACE_START_PAUSE - 0.4} s after Space", f"{at:.2f} s",
          frame)
    frame = legible_race_frame(session, game, reference, frame)
    screens.check_race_frame(frame, session.text_reader(30))


def player_left(game, reference, what, confirm=True):
    """The player car's left edge on the next race frame, with that frame; (None, None) once
    the race has ended (the title screen, the crash picture, or with `confirm` a picture that
    stands still: the crash pause).

    A crash draws its bursts over the cars and freezes the picture for a second, so with
    `confirm` a frame counts only when the two frames after it still differ."""
    bursts = crash_colours(game.session)
    for _ in range(10):
        frame = race_frame_or_none(game, reference, "steer")
        if frame is None:
            return None, None
        # A crash of the player car draws a burst centred on it, so over the bottom rows.
        if screens.shows_crash(frame, bursts, harness.HEIGHT - 200):
            game.session.relabel(frame, "steer-crash")
            return None, None
        if confirm:
            after = [race_frame_or_none(game, reference, "steer-live") for _ in range(2)]
            if None in after or after[0].data == after[1].data:
                return None, None
        span = screens.player_span(frame)
        if span:
            return span[0], frame
    fail(what, "a race frame showing the player car alone on the bottom edge",
         "traffic on the bottom rows on 10 screenshots in a row", frame)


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
    time.sleep(0.1)  # for the game to take the release in, even when it runs late
    moved, frame = player_left(game, reference, "steering left", confirm=False)
    if moved is None:
        return "the race ended while steering left"
    check(0 < moved < start - 20, "holding Left moves the player car left",
          f"left edge between 1 and {start - 21} after 0.25 s of Left", f"x = {moved}", frame)
    time.sleep(0.2)
    still, later = player_left(game, reference, "released", confirm=False)
    if still is None:
        return "the race ended after releasing Left"
    check(later.data != frame.data, "the race goes on after Left is released",
          "the picture changing (lanes scroll, traffic falls)", "the same picture", later)
    check(still == moved, "releasing Left stops the player car",
          f"left edge still at x = {moved} 0.2 s after the release", f"x = {still}", later)
    game.hold("Right", 0.2)
    time.sleep(0.1)
    right, frame = player_left(game, reference, "steering right", confirm=False)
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
            edge, frame = player_left(game, reference, "at the left edge", confirm=False)
            if edge is None:
                return "the race ended on the way to the left edge"
            if edge <= screens.EDGE_SLACK or time.monotonic() >= deadline:
                break
        check(edge <= screens.EDGE_SLACK, "holding Left stops the car at the left edge",
              f"left edge at x = 0 (up to {screens.EDGE_SLACK} transparent columns)",
              f"x = {edge}", frame)
        stay, later = player_left(game, reference, "held at the left edge", confirm=False)
        if stay is None:
            return "the race ended at the left edge"
        check(later.data != frame.data, "the race goes on with the car at the left edge",
              "the picture changing (lanes scroll, traffic falls)", "the same picture", later)
        check(stay == edge, "the player car stays at the left edge while Left is held",
              f"left edge still at x = {edge}", f"x = {stay}", later)
    finally:
        game.key_up("Left")
    return None


def case_steering(session):
    for part in (steer_and_release, steer_to_the_edge):
        reasons = []
        for attempt in range(5):
            # A fresh game for each try: quicker than waiting for the last race to crash.
            game = open_game(session, f"{part.__name__}-{attempt}")
            try:
                reference = wait_for_title(session, game)
                reason = part(session, game, reference)
            finally:
                game.quit()
            if reason is None:
                break
            print(f"  {part.__name__}: try {attempt + 1} told nothing: {reason}")
            reasons.append(reason)
        else:
            fail(f"{part.__name__}: seen through in one race", "a race not ended early in 5 tries",
                 "; ".join(reasons))


def case_crash(session):
    notes = []
    for attempt in range(5):
        game = open_game(session, f"crash-{attempt}")
        try:
            reference = wait_for_title(session, game)
            start_race(game, reference)
            note = crash_once(session, game, reference)
        finally:
            game.quit()
        if note is None:
            return
        print(f"  try {attempt + 1} told nothing: {note}")
        notes.append(note)
    fail("a crash seen after the race scored", "a race that scores before its crash in 5 tries",
         "; ".join(notes))


def crash_once(session, game, reference):
    """Drives one race into a crash and checks what follows. Returns why the race told nothing
    (it crashed before scoring), or None when every check ran."""
    reader = session.text_reader(30)
    # Wait at the left edge until a car has got past (10 points) ...
    game.hold("Left", 1.0)
    race = []
    scored = wait_until(lambda: scored_frame(game, reference, reader, race), 15, 0.2)
    if scored is None:
        fail("the score rises as traffic gets past", "a race frame with a score above 0 in 15 s",
             "none", race[-1] if race else None)
    if scored == "crashed":
        return "crashed before scoring"
    # ... then steer from edge to edge into the traffic until it hits.
    frames = []
    # The last pictures that differ from the one before them: the crash pause's still
    # screenshots, a second of them, leave few race frames among the last 30.
    changes = []
    title = None
    deadline = time.monotonic() + 25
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
                title = frame
                break
            frames.append(frame)
            frames = frames[-30:]
            if not changes or changes[-1].data != frame.data:
                changes.append(frame)
                changes = changes[-30:]
    finally:
        game.key_up("Left")
        game.key_up("Right")
    check(title is not None, "steering into traffic ends the race",
          "the title screen within 25 s", "race frames all along", frames[-1] if frames else None)

    # The crash pause: the last race picture, with the crash bursts, stands still for 1 s
    # (give or take the time between two screenshots) before the title screen comes back.
    pause = frames[-1]
    # After the pause the game draws one more race frame, without the bursts, before the
    # title screen: a screenshot may catch it, and then the pause is the picture before it.
    if len(frames) >= 3 and frames[-1].data != frames[-2].data and \
            frames[-2].data == frames[-3].data:
        pause = frames[-2]
    still = [f for f in frames if f.data == pause.data]
    stood = title.taken_at - still[0].taken_at
    check(len(still) >= 2 and CRASH_PAUSE - 0.5 <= stood <= CRASH_PAUSE + 0.6,
          "the crash pause: the race picture stands still, then the title screen",
          f"the same race picture for about {CRASH_PAUSE:.0f} s",
          f"{len(still)} identical screenshot(s) over {stood:.2f} s", pause)
    race_score = reader.read(pause, 80, 20, harness.BLACK)
    legible = pause
    if race_score is None:
        # A traffic car over the score in the last picture: take the last legible one.
        for legible in reversed(changes):
            race_score = reader.read(legible, 80, 20, harness.BLACK)
            if race_score is not None:
                break
    check(race_score is not None, "the race's score before the crash", "a legible score",
          "none legible", pause)

    # The music stops: silence within the rest of the crash sound, and it stays.
    audio = game.audio
    silent = wait_until(lambda: audio.peak_during(0.25) <= SILENCE_PEAK, 3, 0)
    check(silent, "the music stops after the crash",
          "silence within 3 s of the title screen's return", "sound still playing", title)
    after = audio.peak_during(1.0)
    check(after <= SILENCE_PEAK, "after the crash: the music stays off",
          f"captured samples at most {SILENCE_PEAK} for a second", f"peak {after}", title)

    title = game.screenshot("title-after-crash")
    shown = screens.check_title_screen(title, title_picture(session), session.text_reader(40))
    if legible is pause:
        # A car that gets past or a pile-up in the very frame of the crash still counts, after
        # the picture that stood during the pause.
        check(race_score <= shown <= race_score + 20, "the title screen shows the race's score",
              f'"Score: {race_score}" as in the crash pause (or up to 20 more from the crash '
              f"frame)", f'"Score: {shown}"', title)
    else:
        check(shown >= race_score and shown % 10 == 0, "the title screen shows the race's score",
              f'at least "Score: {race_score}", the last legible score of the race',
              f'"Score: {shown}"', title)
    print(f"  crashed with \"Score: {race_score}\" on the road, the picture stood {stood:.2f} s, "
          f"the title screen shows \"Score: {shown}\"")
    return None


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
    root = session.asset_root("root", remove("assets/menu_car.png"))
    game = session.start_game(root, stderr_reader_gone=True)
    try:
        answer_message_box(session, game, "stderr a pipe whose reader has gone", 0)
    finally:
        game.stop()
    print("  status 1 after the report, with nobody reading stderr")


FLOOD_PRESSES_PER_SECOND = 2700
FLOOD_SECONDS = 16
# What the game may still gather while the flood runs: SDL's event queue (at most 65535
# events) and the batch taken from it. Before the fix the game grew by about 1.2 MB a second
# of flood, without end.
FLOOD_MOST_GROWTH_MB = 12
FLOOD_QUIT_WITHIN = 10.0  # a 4 s race start pause and a 1 s crash pause may be under way


def case_key_flood(session):
    """A stuck or scripted keyboard pressing Space 2700 times a second: memory stays bounded,
    and SIGTERM after the flood ends the game within seconds."""
    game = open_game(session)
    wait_for_title(session, game)
    resident = {}

    def note(elapsed):
        if game.running():
            resident[round(elapsed)] = game.resident_mb()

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
    """Depth 8 (a palette of 256 colours): SDL has no framebuffer for it either way, so the
    game ends with the failure report naming the window's drawing surface."""
    game = session.start_game(session.asset_root("root"))
    try:
        answer_message_box(session, game, "a display of depth 8", 0)
    finally:
        game.stop()
    report = game.report()
    check("Racing Car Game: cannot get the window's drawing surface" in report,
          "a display of depth 8: the report on stderr", "the window's drawing surface named",
          report or "nothing")
    print(f"  {report.strip().splitlines()[0]}")


# ---------------------------------------------------------------------------------------------
# Cases: failures, as a table


STARTUP_FILES = ["menu_car.png", "race.wav", "NanumGothicCoding-Bold.ttf", "crash.png",
                 "crash.wav", "collision.wav", "engine.wav"]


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
    cars = os.path.join(root, "assets/car")
    for name in os.listdir(cars):
        os.rename(os.path.join(cars, name), os.path.join(cars, name[:-4] + ".bmp"))
    with open(os.path.join(cars, "README"), "w") as f:
        f.write("no pictures\n")


def only_a_wide_car(root):
    cars = os.path.join(root, "assets/car")
    shutil.rmtree(cars)
    os.makedirs(cars)
    subprocess.run(["convert", os.path.join(root, "assets/menu_car.png"), "-resize",
                            "480x100!", os.path.join(cars, "wide.png")], check=True, timeout=30)


def failure_rows(group):
    """(name, damage, audio driver, at Space, what stderr must name: a path under the root or
    a phrase)."""
    if group == "missing":
        return [(f"assets/{f} missing", remove(f"assets/{f}"), "disk", False, f"assets/{f}")
                for f in STARTUP_FILES] + [
            ("assets/car missing", remove("assets/car"), "disk", False, "assets/car")]
    if group == "truncated":
        return [(f"assets/{f} truncated", truncate(f"assets/{f}"), "disk", False, f"assets/{f}")
                for f in STARTUP_FILES]
    if group == "garbage":
        return [(f"assets/{f} garbage", garbage(f"assets/{f}"), "disk", False, f"assets/{f}")
                for f in STARTUP_FILES]
    return [
        ("assets/car holds no .png", cars_without_png, "disk", True, "assets/car"),
        ("a car picture 480 wide", only_a_wide_car, "disk", True, "assets/car/wide.png"),
        ("no audio device", None, "no-such-audio-driver", False, "no usable audio device"),
    ]


def answer_message_box(session, game, name, index):
    """The failure report's message box, as the player meets it: up, drawn, the game waiting
    behind it; Return dismisses it and the game exits with status 1. Returns its screenshot."""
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
        wanted = os.path.join(os.path.realpath(root), must_name) \
            if must_name.startswith("assets") else must_name
        report = game.report()
        check("Racing Car Game: " in report and wanted in report,
              f"{name}: the report on stderr names what failed", f'a line naming "{wanted}"',
              report or "nothing", shot)
        return report.strip().splitlines()[-1]
    finally:
        game.stop()


def failure_case(group):
    def case(session):
        problems = []
        for index, row in enumerate(failure_rows(group)):
            try:
                report = run_failure(session, index, *row)
                print(f"  ok: {row[0]}: {report}")
            except CheckFailed as error:
                print(f"  FAILED: {error}")
                problems.append(row[0])
        if problems:
            raise CheckFailed(f"{len(problems)} failure case(s) went wrong: {', '.join(problems)}")
    return case


def case_failure_without_x_fonts(session):
    """An X server without the core fonts (only its built-in "fixed"), where SDL cannot draw
    its message box: the report on stderr says so, with SDL's reason, and the game ends."""
    root = session.asset_root("root", remove("assets/menu_car.png"))
    game = session.start_game(root)
    status = game.wait_exit(15)
    if status is None:
        fail("no message box can be drawn: the game still ends", "exit within 15 s",
             "still running", game.x.screenshot())
    check(status == 1, "the exit status", "1 (a normal exit, no signal)", f"{status}")
    report = game.report()
    wanted = os.path.join(os.path.realpath(root), "assets/menu_car.png")
    lines = report.strip().splitlines()
    check(any(wanted in line for line in lines), "the report on stderr names the file",
          f'a line naming "{wanted}"', report or "nothing")
    box = [line for line in lines if "message box" in line]
    check(len(box) == 1 and box[0].startswith("Racing Car Game: ") and
          "could not be shown: " in box[0] and len(box[0].split("could not be shown: ")[1]) > 0,
          "stderr says that the message box could not be shown, and why",
          "one line \"...message box ... could not be shown: <SDL's reason>\"", report)
    print(f"  {box[0]}")


# Cases that need an X server other than the usual one.
XVFB_ARGS = {
    # Only the font that the X server has built in: as on a machine without xfonts-base.
    "failure_without_x_fonts": ["-fp", "built-ins"],
    # A later -screen 0 replaces the usual one.
    "display_depth30": ["-screen", "0", "480x800x30"],
    "display_depth16": ["-screen", "0", "480x800x16"],
    # Wide enough for the failure report's message box.
    "display_depth8": ["-screen", "0", "1280x1024x8"],
}

CASES = {
    "window": case_window,
    "title_screen": case_title_screen,
    "race_start": case_race_start,
    "steering": case_steering,
    "crash": case_crash,
    "quit_close_on_title": case_close_on_title,
    "quit_close_in_start_pause": case_close_in_start_pause,
    "quit_sigterm_in_race": signal_in_race(signal.SIGTERM, "SIGTERM during a race"),
    "quit_sigint_on_title": case_sigint_on_title,
    "failures_missing": failure_case("missing"),
    "failures_truncated": failure_case("truncated"),
    "failures_garbage": failure_case("garbage"),
    "failures_cars_and_audio": failure_case("cars_and_audio"),
    "failure_without_x_fonts": case_failure_without_x_fonts,
    "quit_sighup_in_race": signal_in_race(signal.SIGHUP,
                                          "SIGHUP (the terminal closing) during a race"),
    "quit_sigpipe_report_to_gone_stderr": case_sigpipe_report_to_gone_stderr,
    "key_flood": case_key_flood,
    "display_none": case_display_none,
    "display_dead": case_display_dead,
    "display_depth30": case_display_depth30,
    "display_depth16": case_display_depth16,
    "display_depth8": case_display_depth8,
}


class Interrupted(BaseException):
    pass


def _interrupt(number, _frame):
    raise Interrupted(f"signal {number}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--deadline", type=int, default=100,
                        help="seconds after which the case gives up and cleans up")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()

    # Stop cleanly (and so stop what was started) when CTest or a person interrupts.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGALRM):
        signal.signal(number, _interrupt)
    signal.alarm(args.deadline)
    started = time.monotonic()
    try:
        with Session(os.path.abspath(args.game), os.path.abspath(args.assets),
                     os.path.abspath(args.artifacts), XVFB_ARGS.get(args.case, ())) as session:
            CASES[args.case](session)
    except CheckFailed as error:
        print(f"FAIL {args.case}: {error}")
        print(f"(screenshots of this run: {args.artifacts})")
        return 1
    except Interrupted as error:
        print(f"FAIL {args.case}: interrupted by {error} after {time.monotonic() - started:.0f} s")
        return 1
    except Exception:
        traceback.print_exc(file=sys.stdout)
        print(f"FAIL {args.case}: the harness broke (above)")
        return 1
    finally:
        signal.alarm(0)
    print(f"PASS {args.case} in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

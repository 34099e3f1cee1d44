#!/usr/bin/env python3
"""Start-up of the single-file download beside the game it carries: the time from starting
the process to the first frame the game presents (the title screen), on SDL's dummy drivers,
which write each presented frame into the game's working folder. Rounds alternate the two, so
that the machine's load falls on both alike; the medians and their ratio close the run.
TMPDIR, where the .run unpacks, is a folder made in UNDER (default: the system's temporary
folder); its file system matters: a tmpfs takes the files faster than a disk's.

Usage: run_startup.py RUN_FILE [ROUNDS] [UNDER] [LABEL]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_FRAME = "SDL_window1-00000001.bmp"
TIMEOUT_S = 60
TARGET_RATIO = 1.3


def environment(tmpdir):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SDL_VIDEO_DUMMY_SAVE_FRAMES="1",
               TMPDIR=tmpdir)
    return env


def first_frame_in(folder, nested):
    """True once the first frame exists in FOLDER (or, NESTED, in a folder inside it)."""
    try:
        if not nested:
            return os.path.exists(os.path.join(folder, FIRST_FRAME))
        return any(os.path.exists(os.path.join(folder, name, FIRST_FRAME)) for name in os.listdir(folder))
    except FileNotFoundError:
        return False


def time_to_first_frame(command, cwd, watched, nested, tmpdir):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, env=environment(tmpdir),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not first_frame_in(watched, nested):
            if process.poll() is not None:
                raise RuntimeError(f"{command[0]} ended with status {process.returncode} before its first frame")
            if time.perf_counter() - start > TIMEOUT_S:
                raise RuntimeError(f"{command[0]} presented no frame in {TIMEOUT_S} s")
            time.sleep(0.0005)
        return (time.perf_counter() - start) * 1000
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=TIMEOUT_S)


def main(run_file, rounds, under, label):
    run_file = os.path.abspath(run_file)
    work = tempfile.mkdtemp(prefix="rcg-run-startup.", dir=under)
    try:
        game_dir = os.path.join(work, "game")
        tmpdir = os.path.join(work, "tmp")
        os.mkdir(tmpdir)
        subprocess.run([run_file, "--extract", game_dir], check=True)
        plain, packed = [], []
        for _ in range(rounds):
            plain.append(time_to_first_frame(["./racing-car-game"], game_dir, game_dir, False, tmpdir))
            for name in os.listdir(game_dir):
                if name.startswith("SDL_window"):
                    os.remove(os.path.join(game_dir, name))
            packed.append(time_to_first_frame([run_file], work, tmpdir, True, tmpdir))
            if os.listdir(tmpdir):
                raise RuntimeError(f"the .run left {os.listdir(tmpdir)} in TMPDIR")
        plain_ms, packed_ms = statistics.median(plain), statistics.median(packed)
        ratio = packed_ms / plain_ms
        print(f"the game itself: {' '.join(f'{t:.0f}' for t in plain)} ms (fastest {min(plain):.0f})")
        print(f"the .run:        {' '.join(f'{t:.0f}' for t in packed)} ms (fastest {min(packed):.0f})")
        print(f"RESULT\tstart to the first title frame, the .run beside its game, {label} (medians of {rounds})\t"
              f"{ratio:.2f}x ({packed_ms:.0f} ms vs {plain_ms:.0f} ms)\t<= {TARGET_RATIO}x\t"
              f"{'met' if ratio <= TARGET_RATIO else 'MISSED'}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    if not 2 <= len(sys.argv) <= 5:
        sys.exit("usage: run_startup.py RUN_FILE [ROUNDS] [UNDER] [LABEL]")
    arguments = sys.argv[1:] + [None] * (5 - len(sys.argv))
    main(arguments[0], int(arguments[1] or 15), arguments[2], arguments[3] or "TMPDIR in " + (arguments[2] or tempfile.gettempdir()))

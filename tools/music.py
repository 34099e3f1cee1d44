#!/usr/bin/env python3
"""Composes the racing music loop and renders it with sox.

    python3 tools/music.py OUT.wav

Twelve bars in A minor (Am F C G): four of drums, bass, pad and
arpeggio, then the square-wave lead's two melodies of four bars each,
over four-on-the-floor drums, a sawtooth bass, a soft chord pad and a
plucked arpeggio.  Every note is synthesised by sox into a slot of a whole number
of sixteenths and faded to silence at the end of its slot, tracks are
built by joining slots, then mixed.  The lead's echo tail that runs past
the last bar is folded back onto the first bar, so the file loops
without a seam.  The mix is rendered at 44.1 kHz and written at
22.05 kHz, and the loop ends after the second melody (it had a
reprise of the first for four bars more): 1.04 MB against 2.76 MB, for
the browser's download.
"""
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 44100           # synthesis
FILE_RATE = 22050      # race.wav
STEP = 5400            # samples per sixteenth note: about 122.5 beats a minute
BAR = 16               # sixteenths per bar
BARS = 12
TOTAL = STEP * BAR * BARS

NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(name):
    """'A4' -> 440.0, 'C#5', 'Bb3' ..."""
    letter, rest = name[0], name[1:]
    semis = NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    semis += (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12)


class Renderer:
    def __init__(self, work):
        self.work = work
        self.cache = {}
        self.count = 0

    def sox(self, *args):
        subprocess.run(["sox", "-R", "-V1"] + [str(a) for a in args],
                       check=True)

    def new(self, tag):
        self.count += 1
        return os.path.join(self.work, "%s_%04d.wav" % (tag, self.count))

    def make(self, key, effects_fn, n):
        """Renders a sound into exactly n sixteenths (cached)."""
        ck = (key, n)
        if ck in self.cache:
            return self.cache[ck]
        out = self.new(key[0])
        slot = n * STEP
        effects = effects_fn(slot)
        self.sox("-r", RATE, "-c", 1, "-n", "-e", "floating-point", "-b", 32,
                 out, *effects, "pad", 0, "%ds" % slot, "trim", 0,
                 "%ds" % slot)
        self.cache[ck] = out
        return out

    def silence(self, n):
        return self.make(("rest",), lambda slot: ["trim", 0, "%ds" % slot], n)

    # --- voices -----------------------------------------------------------
    def bass(self, note, n):
        f = freq(note)

        def fx(slot):
            ln = slot - 400
            return ["synth", "%ds" % ln, "sawtooth", f,
                    "synth", "%ds" % ln, "sine", "mix", f,
                    "lowpass", 650, "fade", "h", "80s", "%ds" % ln,
                    "%ds" % (ln * 6 // 10), "vol", 0.8]
        return self.make(("bass", note), fx, n)

    def lead(self, note, n):
        f = freq(note)

        def fx(slot):
            ln = slot - 300
            return ["synth", "%ds" % ln, "square", f, 0, 0, 30,
                    "synth", "%ds" % ln, "triangle", "mix", f,
                    "lowpass", 2800, "highpass", 90, "fade", "h", "120s", "%ds" % ln,
                    "%ds" % (ln * 7 // 10)]
        return self.make(("lead", note), fx, n)

    def arp(self, note, n):
        f = freq(note)

        def fx(slot):
            ln = slot - 200
            return ["synth", "%ds" % ln, "pluck", f, "lowpass", 3500,
                    "highpass", 90,
                    "fade", "t", "30s", "%ds" % ln, "%ds" % (ln // 3)]
        return self.make(("arp", note), fx, n)

    def pad(self, chord, n):
        fs = [freq(x) for x in chord]

        def fx(slot):
            ln = slot - 600
            e = ["synth", "%ds" % ln, "triangle", fs[0]]
            for f in fs[1:]:
                e += ["synth", "%ds" % ln, "triangle", "mix", f]
            return e + ["lowpass", 1500, "fade", "q", "0.12", "%ds" % ln,
                        "0.45"]
        return self.make(("pad",) + tuple(chord), fx, n)

    @staticmethod
    def hit_len(seconds, slot):
        """Length of a drum hit: its natural length, but always fading out
        before the next hit on the same track."""
        return "%ds" % min(int(seconds * RATE), slot - 64)

    def kick(self, n):
        def fx(slot):
            ln = self.hit_len(0.3, slot)
            return ["synth", ln, "sine", "150-44", "fade", "l", "8s", ln, ln]
        return self.make(("kick",), fx, n)

    def snare(self, n):
        def fx(slot):
            ln = self.hit_len(0.16, slot)
            return ["synth", ln, "whitenoise",
                    "synth", ln, "sine", "mix", "210-160",
                    "highpass", 400, "lowpass", 7000,
                    "fade", "t", "10s", ln, ln]
        return self.make(("snare",), fx, n)

    def hat(self, n, open_=False):
        def fx(slot):
            ln = self.hit_len(0.14 if open_ else 0.05, slot)
            return ["synth", ln, "whitenoise", "highpass", 7000,
                    "fade", "l", "5s", ln, ln]
        return self.make(("ohat" if open_ else "hat",), fx, n)


class Track:
    """A monophonic line of events: (start sixteenth, renderer call)."""

    def __init__(self, name):
        self.name = name
        self.events = []

    def add(self, step, fn):
        self.events.append((step, fn))

    def render(self, r, out):
        ev = sorted(self.events, key=lambda e: e[0])
        files = []
        pos = 0
        for i, (step, fn) in enumerate(ev):
            assert step >= pos, (self.name, step, pos)
            if step > pos:
                files.append(r.silence(step - pos))
            nxt = ev[i + 1][0] if i + 1 < len(ev) else BAR * BARS
            files.append(fn(nxt - step))
            pos = nxt
        if pos < BAR * BARS:
            files.append(r.silence(BAR * BARS - pos))
        r.sox(*files, out)


CHORDS = [  # root (bass), pad voicing, arpeggio notes
    ("A1", ["A3", "C4", "E4"], ["A4", "C5", "E5", "C5"]),
    ("F1", ["F3", "A3", "C4"], ["F4", "A4", "C5", "A4"]),
    ("C2", ["G3", "C4", "E4"], ["C5", "E5", "G5", "E5"]),
    ("G1", ["G3", "B3", "D4"], ["G4", "B4", "D5", "B4"]),
]

MELODY_A = [
    [("A4", 2), ("C5", 2), ("E5", 2), ("A5", 4), ("G5", 2), ("E5", 2), ("C5", 2)],
    [("F5", 2), ("E5", 2), ("C5", 2), ("A4", 4), ("C5", 2), ("F5", 4)],
    [("E5", 2), ("G5", 2), ("E5", 2), ("C5", 2), ("G4", 4), ("C5", 2), ("E5", 2)],
    [("D5", 4), ("B4", 2), ("G4", 2), ("B4", 2), ("D5", 2), ("G5", 4)],
]
MELODY_B = [
    [("A5", 3), ("A5", 1), ("G5", 2), ("E5", 2), ("A5", 2), ("C6", 4), ("B5", 2)],
    [("A5", 3), ("A5", 1), ("G5", 2), ("F5", 2), ("C5", 2), ("F5", 4), ("E5", 2)],
    [("G5", 3), ("G5", 1), ("E5", 2), ("C5", 2), ("E5", 2), ("G5", 4), ("C6", 2)],
    [("B5", 4), ("A5", 2), ("G5", 2), ("D5", 4), (None, 4)],
]


def compose():
    t = {name: Track(name) for name in
         ("kick", "snare", "hat", "bass", "pad", "arp", "lead")}
    for b in range(BARS):
        s0 = b * BAR
        root, voicing, arp = CHORDS[b % 4]
        intro = b < 4
        fill = b % 8 == 7
        # drums
        for s in (0, 4, 8, 12):
            t["kick"].add(s0 + s, lambda n: R.kick(n))
        if b % 4 == 3 and not intro:
            t["kick"].add(s0 + 14, lambda n: R.kick(n))
        if not intro or b >= 2:
            t["snare"].add(s0 + 4, lambda n: R.snare(n))
            if fill:
                for s in (12, 13, 14, 15):
                    t["snare"].add(s0 + s, lambda n: R.snare(n))
            else:
                t["snare"].add(s0 + 12, lambda n: R.snare(n))
        for s in range(0, 16, 2):
            offbeat = s % 4 == 2
            if intro and not offbeat:
                continue
            t["hat"].add(s0 + s, (lambda o: lambda n: R.hat(n, o))(
                offbeat and not intro))
        # bass: driving eighths, octave jumps
        lo = root
        hi = root[:-1] + str(int(root[-1]) + 1)
        for i, note in enumerate([lo, lo, hi, lo, lo, hi, lo, hi]):
            t["bass"].add(s0 + 2 * i, (lambda x: lambda n: R.bass(x, n))(note))
        # pad: one chord a bar
        t["pad"].add(s0, (lambda v: lambda n: R.pad(v, n))(voicing))
        # arpeggio in eighths
        for i in range(8):
            note = arp[i % 4]
            t["arp"].add(s0 + 2 * i, (lambda x: lambda n: R.arp(x, n))(note))
        # lead melody
        if 4 <= b < 8:
            phrase = MELODY_A[b % 4]
        elif 8 <= b < 12:
            phrase = MELODY_B[b % 4]
        else:
            phrase = []
        pos = s0
        for note, ln in phrase:
            if note:
                t["lead"].add(pos, (lambda x: lambda n: R.lead(x, n))(note))
            else:
                t["lead"].add(pos, lambda n: R.silence(n))
            pos += ln
    return t


MIX = {  # track: volume in the mix
    "kick": 0.85, "snare": 0.75, "hat": 0.35, "bass": 0.95,
    "pad": 0.17, "arp": 0.15, "lead": 0.55,
}

R = None


def main():
    global R
    out = sys.argv[1] if len(sys.argv) > 1 else "race.wav"
    work = tempfile.mkdtemp(prefix="music_")
    try:
        R = Renderer(work)
        tracks = compose()
        paths = {}
        for name, tr in tracks.items():
            p = os.path.join(work, "track_%s.wav" % name)
            tr.render(R, p)
            paths[name] = p
        # echo on the lead; fold the tail past the end back onto the start
        wet = os.path.join(work, "lead_wet.wav")
        R.sox(paths["lead"], wet, "echo", 0.8, 0.85, 367.347, 0.32,
              734.694, 0.14)
        body = os.path.join(work, "lead_body.wav")
        tail = os.path.join(work, "lead_tail.wav")
        R.sox(wet, body, "trim", 0, "%ds" % TOTAL)
        R.sox(wet, tail, "trim", "%ds" % TOTAL)
        looped = os.path.join(work, "lead_loop.wav")
        R.sox("-m", "-v", 1, body, "-v", 1, tail, looped, "trim", 0, "%ds" % TOTAL)
        paths["lead"] = looped
        args = ["-m"]
        for name, vol in MIX.items():
            args += ["-v", vol, paths[name]]
        mixed = os.path.join(work, "mix.wav")
        R.sox(*args, mixed)
        # The file is half the rate of the synthesis, which keeps everything up
        # to 11 kHz. The resampler's filter sees past both ends of what it
        # reads, so it reads three copies of the loop and the middle one is
        # kept: its ends fit each other as in the loop, without a seam.
        tiled = os.path.join(work, "mix_x3.wav")
        R.sox(mixed, mixed, mixed, tiled)
        loop = TOTAL * FILE_RATE // RATE
        R.sox(tiled, "-b", 16, "-e", "signed-integer", out,
              "rate", "-v", FILE_RATE, "trim", "%ds" % loop, "%ds" % loop,
              "gain", "-n", "-1")
    finally:
        if not os.environ.get("KEEP_MUSIC_WORK"):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(work)


if __name__ == "__main__":
    main()

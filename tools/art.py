#!/usr/bin/env python3
"""Draws the game's pictures as SVG files.

    python3 tools/art.py OUT_DIR

writes car_01.svg ... car_20.svg (top-down traffic cars, nose up),
crash.svg (the burst shown when the player hits something) and
menu_car.svg (the title picture) and icon.svg (the menu icon).  Everything is described by the
parameters below; the only randomness uses fixed seeds, so the output
is the same on every run.
"""
import math
import os
import random
import sys

# ----------------------------------------------------------------------------
# colour helpers


def rgb(hexstr):
    h = hexstr.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in c)


def shade(hexstr, f):
    """f < 1 darkens towards black, f > 1 lightens towards white."""
    c = rgb(hexstr)
    if f <= 1:
        return hexc(v * f for v in c)
    t = f - 1
    return hexc(v + (255 - v) * t for v in c)


def fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# ----------------------------------------------------------------------------
# smooth closed outlines


def smooth_path(pts, tension=1.0):
    """Closed Catmull-Rom spline through pts, as an SVG path."""
    n = len(pts)
    out = ["M%s,%s" % (fmt(pts[0][0]), fmt(pts[0][1]))]
    for i in range(n):
        p0 = pts[(i - 1) % n]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension,
              p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension,
              p2[1] - (p3[1] - p1[1]) / 6 * tension)
        out.append("C%s,%s %s,%s %s,%s" % (fmt(c1[0]), fmt(c1[1]),
                                         fmt(c2[0]), fmt(c2[1]),
                                         fmt(p2[0]), fmt(p2[1])))
    out.append("Z")
    return " ".join(out)


def mirrored(cx, top, length, halfw, profile):
    """profile: (y fraction, half-width fraction) pairs for the right side,
    front to rear.  Returns the closed outline of both sides."""
    right = [(cx + hw * halfw, top + y * length) for y, hw in profile]
    left = [(cx - hw * halfw, top + y * length) for y, hw in reversed(profile)]
    return right + left


# ----------------------------------------------------------------------------
# body shapes: outline of the body, glass area and roof

SHAPES = {
    # kind: body profile, glass (y0, y1, hw front, hw rear), roof (y0, y1, hw)
    "sedan": dict(
        profile=[(0.0, 0.70), (0.012, 0.86), (0.045, 0.95), (0.12, 0.99),
                 (0.30, 1.0), (0.55, 0.985), (0.80, 1.0), (0.93, 0.975),
                 (0.985, 0.88), (1.0, 0.72)],
        glass=(0.29, 0.79, 0.86, 0.84), roof=(0.42, 0.69, 0.76),
        axles=(0.19, 0.79)),
    "hatch": dict(
        profile=[(0.0, 0.72), (0.015, 0.88), (0.06, 0.96), (0.15, 1.0),
                 (0.50, 0.99), (0.82, 1.0), (0.95, 0.97), (0.99, 0.88),
                 (1.0, 0.76)],
        glass=(0.28, 0.93, 0.86, 0.86), roof=(0.42, 0.85, 0.78),
        axles=(0.19, 0.81)),
    "mini": dict(
        profile=[(0.0, 0.70), (0.02, 0.88), (0.08, 0.97), (0.2, 1.0),
                 (0.80, 1.0), (0.93, 0.97), (0.985, 0.88), (1.0, 0.72)],
        glass=(0.26, 0.92, 0.86, 0.86), roof=(0.39, 0.86, 0.80),
        axles=(0.18, 0.82)),
    "sports": dict(
        profile=[(0.0, 0.56), (0.015, 0.78), (0.06, 0.92), (0.18, 1.0),
                 (0.30, 0.97), (0.48, 0.90), (0.66, 0.96), (0.80, 1.0),
                 (0.93, 0.97), (0.985, 0.86), (1.0, 0.68)],
        glass=(0.37, 0.78, 0.74, 0.70), roof=(0.51, 0.68, 0.64),
        axles=(0.20, 0.80)),
    "convertible": dict(
        profile=[(0.0, 0.56), (0.015, 0.78), (0.06, 0.92), (0.18, 1.0),
                 (0.30, 0.97), (0.48, 0.90), (0.66, 0.96), (0.80, 1.0),
                 (0.93, 0.97), (0.985, 0.86), (1.0, 0.68)],
        glass=(0.36, 0.44, 0.78, 0.80), roof=None,
        axles=(0.20, 0.80)),
    "suv": dict(
        profile=[(0.0, 0.80), (0.012, 0.92), (0.05, 0.98), (0.12, 1.0),
                 (0.88, 1.0), (0.96, 0.985), (0.993, 0.92), (1.0, 0.82)],
        glass=(0.25, 0.95, 0.88, 0.88), roof=(0.37, 0.90, 0.82),
        axles=(0.18, 0.80)),
    "wagon": dict(
        profile=[(0.0, 0.70), (0.012, 0.86), (0.045, 0.95), (0.12, 0.99),
                 (0.30, 1.0), (0.80, 1.0), (0.94, 0.985), (0.99, 0.90),
                 (1.0, 0.78)],
        glass=(0.28, 0.95, 0.86, 0.86), roof=(0.41, 0.90, 0.80),
        axles=(0.19, 0.80)),
    "van": dict(
        profile=[(0.0, 0.80), (0.01, 0.92), (0.04, 0.98), (0.10, 1.0),
                 (0.96, 1.0), (0.99, 0.97), (1.0, 0.88)],
        glass=(0.09, 0.45, 0.88, 0.92), roof=(0.22, 0.985, 0.92),
        axles=(0.15, 0.82)),
    "pickup": dict(
        profile=[(0.0, 0.76), (0.012, 0.90), (0.045, 0.97), (0.12, 1.0),
                 (0.98, 1.0), (0.995, 0.96), (1.0, 0.90)],
        glass=(0.24, 0.52, 0.88, 0.88), roof=(0.35, 0.49, 0.82),
        axles=(0.17, 0.80)),
    "truck": dict(
        # the cab only (fractions of the cab's own length); the cargo box
        # behind it is drawn separately
        profile=[(0.0, 0.82), (0.035, 0.93), (0.12, 0.99), (0.30, 1.0),
                 (0.90, 1.0), (0.97, 0.97), (1.0, 0.90)],
        cab=0.285,
        glass=(0.05, 0.13, 0.90, 0.92), roof=(0.12, 0.265, 0.90),
        axles=(0.12, 0.84)),
}


# ----------------------------------------------------------------------------
# the twenty cars: (kind, body colour, body width, body length, extras)

CARS = [
    ("sports", "#d62828", 46, 100, dict(stripes="#ffffff", spoiler=True)),
    ("sedan", "#2f6fd6", 42, 94, dict()),
    ("sedan", "#f2c21b", 42, 94, dict(taxi=True)),
    ("sedan", "#1c1c20", 42, 96, dict(police=True)),
    ("hatch", "#2fa84f", 40, 82, dict()),
    ("van", "#168a8a", 46, 116, dict(ribs=True)),
    ("pickup", "#ee7d1f", 46, 110, dict()),
    ("sports", "#7b3fc4", 46, 100, dict(stripes="#ffd23a", spoiler=True)),
    ("suv", "#b4bcc4", 46, 104, dict(rails=True)),
    ("hatch", "#45b8ea", 40, 84, dict(sunroof=True)),
    ("sedan", "#7d1a34", 44, 100, dict(sunroof=True)),
    ("convertible", "#9ad23a", 46, 98, dict(seats="#5a3a22")),
    ("pickup", "#8a5a33", 46, 112, dict(cargo=True)),
    ("van", "#22305a", 46, 118, dict(ribs=True)),
    ("mini", "#ec6fae", 38, 78, dict(roof_colour="#fafafa")),
    ("suv", "#6f7a2e", 48, 108, dict(rails=True, spare=True)),
    ("truck", "#3a3d44", 50, 134, dict(box="#dfe3e6", box_stripe="#e84c3d")),
    ("van", "#f4f4f4", 46, 118, dict(ambulance=True)),
    ("sports", "#b0287e", 48, 104, dict(stripes="#141414", scoop=True)),
    ("wagon", "#d2b27a", 42, 100, dict(rails=True)),
]

GLASS_DARK = "#1d2a36"
GLASS_LIGHT = "#5d7d96"
TYRE = "#151515"


class Car:
    """Builds the SVG drawing of one car, nose at the top."""

    MIRROR = 3.5   # how far the mirrors stick out past the body
    MARGIN = 1.5   # transparent border around everything

    def __init__(self, uid, kind, colour, width, length, extras):
        self.uid = uid
        self.kind = kind
        self.colour = colour
        self.bw = width
        self.bl = length
        self.x = extras
        self.shape = SHAPES[kind]
        self.w = width + 2 * (self.MIRROR + self.MARGIN)
        self.h = length + 2 * self.MARGIN
        self.cx = self.w / 2
        self.top = self.MARGIN
        self.hw = width / 2
        self.parts = []
        self.defs = []

    # helpers -------------------------------------------------------------
    def Y(self, f):
        return self.top + f * self.bl

    def add(self, s):
        self.parts.append(s)

    def gid(self, name):
        return "%s_%s" % (self.uid, name)

    def side_gradient(self, name, colour, dark=0.62, light=1.22):
        """Horizontal gradient: darker flanks, bright middle (curved panels)."""
        g = self.gid(name)
        self.defs.append(
            '<linearGradient id="%s" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="%s"/>'
            '<stop offset="0.18" stop-color="%s"/>'
            '<stop offset="0.45" stop-color="%s"/>'
            '<stop offset="0.55" stop-color="%s"/>'
            '<stop offset="0.82" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/>'
            '</linearGradient>' % (
                g, shade(colour, dark), colour, shade(colour, light),
                shade(colour, light), colour, shade(colour, dark)))
        return "url(#%s)" % g

    def glass_gradient(self):
        g = self.gid("glass")
        self.defs.append(
            '<linearGradient id="%s" x1="0" y1="0" x2="0.35" y2="1">'
            '<stop offset="0" stop-color="%s"/>'
            '<stop offset="0.5" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/>'
            '</linearGradient>' % (g, GLASS_LIGHT, GLASS_DARK, "#31465a"))
        return "url(#%s)" % g

    # parts ---------------------------------------------------------------
    def wheels(self):
        fa, ra = self.shape["axles"]
        tw, tl = 5.5, min(15.0, self.bl * 0.15)
        out = 1.6
        for f in (fa, ra):
            yc = self.Y(f)
            for s in (-1, 1):
                xo = self.cx + s * (self.hw + out - tw / 2)
                self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="2" '
                         'fill="%s"/>' % (fmt(xo - tw / 2), fmt(yc - tl / 2),
                                          fmt(tw), fmt(tl), TYRE))

    def mirrors(self, yf):
        y = self.Y(yf)
        c = self.colour
        for s in (-1, 1):
            x0 = self.cx + s * (self.hw - 1.5)
            x1 = self.cx + s * (self.hw + self.MIRROR)
            pts = "%s,%s %s,%s %s,%s %s,%s" % (
                fmt(x0), fmt(y - 1), fmt(x1), fmt(y + 0.6),
                fmt(x1), fmt(y + 3.2), fmt(x0), fmt(y + 3.8))
            self.add('<polygon points="%s" fill="%s" stroke="%s" '
                     'stroke-width="0.8" stroke-linejoin="round"/>' % (
                         pts, shade(c, 0.85), shade(c, 0.45)))

    def body_outline(self, profile=None, top=None, length=None):
        prof = profile or self.shape["profile"]
        top = self.top if top is None else top
        length = self.bl if length is None else length
        pts = mirrored(self.cx, top, length, self.hw, prof)
        # nudge the front and rear centres out a little so bumpers curve
        pts.insert(len(prof), (self.cx, top + length + 0.4))
        pts.append((self.cx, top - 0.4))
        return smooth_path(pts, 1.0)

    def body(self, fill=None, profile=None, top=None, length=None):
        d = self.body_outline(profile, top, length)
        fill = fill or self.side_gradient("body", self.colour)
        self.add('<path d="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (
            d, fill, shade(self.colour, 0.42)))
        return d

    def lamps_front(self, y0f=0.0, round_lamps=False):
        y = self.Y(y0f) + 1.4
        for s in (-1, 1):
            if round_lamps:
                self.add('<circle cx="%s" cy="%s" r="2.6" fill="#fffbe6" '
                         'stroke="#6b6b6b" stroke-width="0.6"/>' % (
                             fmt(self.cx + s * (self.hw - 5.5)), fmt(y + 2.2)))
                continue
            xa = self.cx + s * (self.hw - 2.2)
            xb = self.cx + s * (self.hw - 9.5)
            pts = "%s,%s %s,%s %s,%s %s,%s" % (
                fmt(xa), fmt(y + 2.2), fmt(xb), fmt(y + 0.2),
                fmt(xb), fmt(y + 2.9), fmt(xa), fmt(y + 4.9))
            self.add('<polygon points="%s" fill="#fffbe6" stroke="#6b6b6b" '
                     'stroke-width="0.6" stroke-linejoin="round"/>' % pts)
        # grille
        self.add('<rect x="%s" y="%s" width="%s" height="1.6" rx="0.8" '
                 'fill="#222" opacity="0.75"/>' % (
                     fmt(self.cx - self.hw * 0.38), fmt(y + 0.4),
                     fmt(self.hw * 0.76)))

    def lamps_rear(self, y1f=1.0):
        y = self.Y(y1f) - 1.2
        for s in (-1, 1):
            xa = self.cx + s * (self.hw - 2.0)
            xb = self.cx + s * (self.hw - 9.0)
            pts = "%s,%s %s,%s %s,%s %s,%s" % (
                fmt(xa), fmt(y - 5.0), fmt(xb), fmt(y - 3.0),
                fmt(xb), fmt(y - 0.6), fmt(xa), fmt(y - 1.6))
            self.add('<polygon points="%s" fill="#e0141e" stroke="#5a0000" '
                     'stroke-width="0.6" stroke-linejoin="round"/>' % pts)

    def hood_lines(self, y0f, y1f):
        c = shade(self.colour, 0.55)
        for s in (-1, 1):
            xa = self.cx + s * self.hw * 0.42
            xb = self.cx + s * self.hw * 0.50
            self.add('<path d="M%s,%s Q%s,%s %s,%s" fill="none" stroke="%s" '
                     'stroke-width="0.7" opacity="0.55"/>' % (
                         fmt(xa), fmt(self.Y(y0f)), fmt(xb),
                         fmt((self.Y(y0f) + self.Y(y1f)) / 2),
                         fmt(xb), fmt(self.Y(y1f)), c))

    def glass(self, g=None):
        y0f, y1f, hf, hr = g or self.shape["glass"]
        y0, y1 = self.Y(y0f), self.Y(y1f)
        a, b = self.hw * hf, self.hw * hr
        bulge = min(3.0, (y1 - y0) * 0.08)
        pts = [(self.cx, y0 - bulge), (self.cx + a * 0.75, y0 - bulge * 0.5),
               (self.cx + a, y0 + 2.5), (self.cx + a * 0.99, (y0 + y1) / 2),
               (self.cx + b, y1 - 2), (self.cx + b * 0.75, y1 + bulge * 0.4),
               (self.cx, y1 + bulge * 0.6),
               (self.cx - b * 0.75, y1 + bulge * 0.4), (self.cx - b, y1 - 2),
               (self.cx - a * 0.99, (y0 + y1) / 2), (self.cx - a, y0 + 2.5),
               (self.cx - a * 0.75, y0 - bulge * 0.5)]
        d = smooth_path(pts, 0.9)
        self.add('<path d="%s" fill="%s" stroke="%s" stroke-width="0.7"/>' % (
            d, self.glass_gradient(), shade(self.colour, 0.35)))
        # reflection streak on the windscreen
        self.add('<path d="M%s,%s L%s,%s" stroke="#ffffff" stroke-width="1.1" '
                 'stroke-linecap="round" opacity="0.35"/>' % (
                     fmt(self.cx - a * 0.55), fmt(y0 + 3.4),
                     fmt(self.cx + a * 0.15), fmt(y0 + 1.2)))

    def roof(self, colour=None):
        r = self.shape["roof"]
        if not r:
            return None
        y0f, y1f, hf = r
        y0, y1 = self.Y(y0f), self.Y(y1f)
        a = self.hw * hf
        colour = colour or self.colour
        fill = self.side_gradient("roof", colour, 0.80, 1.30)
        self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" '
                 'fill="%s" stroke="%s" stroke-width="0.7"/>' % (
                     fmt(self.cx - a), fmt(y0), fmt(2 * a), fmt(y1 - y0),
                     fmt(min(5.0, a * 0.35)), fill, shade(colour, 0.5)))
        return (y0, y1, a)

    def b_pillars(self, yf_list):
        g = self.shape["glass"]
        for yf in yf_list:
            y = self.Y(yf)
            for s in (-1, 1):
                xa = self.cx + s * self.hw * 0.70
                xb = self.cx + s * self.hw * (g[2] + 0.04)
                self.add('<rect x="%s" y="%s" width="%s" height="2" '
                         'fill="%s"/>' % (fmt(min(xa, xb)), fmt(y - 1),
                                          fmt(abs(xb - xa)),
                                          shade(self.colour, 0.9)))

    def stripes(self, colour, roof_box):
        for s in (-1, 1):
            x = self.cx + s * 3.2 - 1.6
            self.add('<rect x="%s" y="%s" width="3.2" height="%s" '
                     'fill="%s" opacity="0.92" clip-path="url(#%s)"/>' % (
                         fmt(x), fmt(self.top), fmt(self.bl), colour,
                         self.gid("clip")))

    # whole car -----------------------------------------------------------
    def build(self):
        k = self.kind
        x = self.x
        self.wheels()
        g = self.shape["glass"]
        self.mirrors(g[0] + 0.035 if k not in ("van", "truck") else g[0] + 0.02)

        if k == "truck":
            return self.build_truck()

        d = self.body()
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (
            self.gid("clip"), d))
        if x.get("police"):
            # white doors between the black bonnet and boot
            self.add('<rect x="0" y="%s" width="%s" height="%s" fill="%s" '
                     'clip-path="url(#%s)"/>' % (
                         fmt(self.Y(0.30)), fmt(self.w), fmt(self.bl * 0.42),
                         self.side_gradient("door", "#f2f2f2", 0.7, 1.05),
                         self.gid("clip")))
        if x.get("ambulance"):
            for s in (-1, 1):
                self.add('<rect x="%s" y="%s" width="3" height="%s" '
                         'fill="#d81f26" clip-path="url(#%s)"/>' % (
                             fmt(self.cx + s * (self.hw - 1.5) - 1.5),
                             fmt(self.Y(0.06)), fmt(self.bl * 0.9),
                             self.gid("clip")))
        if x.get("taxi"):
            for s in (-1, 1):
                for i in range(8):
                    if i % 2:
                        continue
                    self.add('<rect x="%s" y="%s" width="2.2" height="3.2" '
                             'fill="#111"/>' % (
                                 fmt(self.cx + s * (self.hw - 1.6) - 1.1),
                                 fmt(self.Y(0.34) + i * 3.2)))
        self.lamps_front(round_lamps=(k == "mini"))
        self.lamps_rear()
        if k != "van":
            self.hood_lines(0.05, g[0] - 0.02)
        if x.get("stripes"):
            self.stripes(x["stripes"], None)
        if x.get("scoop"):
            self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="2" '
                     'fill="#111" opacity="0.85"/>' % (
                         fmt(self.cx - 5), fmt(self.Y(0.16)), "10",
                         fmt(self.bl * 0.08)))

        if k == "pickup":
            self.pickup_bed()
        self.glass()
        roof = self.roof(x.get("roof_colour"))
        if k == "convertible":
            self.cockpit()
        if roof and k in ("sedan", "sports", "hatch", "wagon", "suv", "mini"):
            self.b_pillars([(self.shape["roof"][0] + self.shape["roof"][1]) / 2])
        if x.get("stripes") and roof:
            for s in (-1, 1):
                self.add('<rect x="%s" y="%s" width="3.2" height="%s" '
                         'fill="%s" opacity="0.92"/>' % (
                             fmt(self.cx + s * 3.2 - 1.6), fmt(roof[0] + 0.6),
                             fmt(roof[1] - roof[0] - 1.2), x["stripes"]))
        if x.get("sunroof") and roof:
            y0, y1, a = roof
            self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="1.5" '
                     'fill="%s" stroke="%s" stroke-width="0.6"/>' % (
                         fmt(self.cx - a * 0.55), fmt(y0 + 3),
                         fmt(a * 1.1), fmt((y1 - y0) * 0.42),
                         self.glass_gradient(), shade(self.colour, 0.4)))
        if x.get("rails") and roof:
            y0, y1, a = roof
            for s in (-1, 1):
                self.add('<rect x="%s" y="%s" width="1.6" height="%s" '
                         'rx="0.8" fill="#2a2a2a"/>' % (
                             fmt(self.cx + s * (a - 2.2) - 0.8), fmt(y0 + 2),
                             fmt(y1 - y0 - 4)))
        if x.get("spare"):
            y1 = self.Y(1.0)
            self.add('<rect x="%s" y="%s" width="12" height="3.4" rx="1.5" '
                     'fill="#1a1a1a"/>' % (fmt(self.cx - 6), fmt(y1 - 1.4)))
        if k == "van" and x.get("ribs") and roof:
            y0, y1, a = roof
            n = 6
            for i in range(1, n):
                yy = y0 + (y1 - y0) * (0.18 + 0.8 * i / n)
                self.add('<rect x="%s" y="%s" width="%s" height="1.1" '
                         'fill="%s" opacity="0.8"/>' % (
                             fmt(self.cx - a + 3), fmt(yy), fmt(2 * a - 6),
                             shade(self.colour, 0.7)))
        if x.get("spoiler"):
            y = self.Y(0.90)
            self.add('<rect x="%s" y="%s" width="%s" height="3.4" rx="1.2" '
                     'fill="#1b1b1b" stroke="#000" stroke-width="0.5"/>' % (
                         fmt(self.cx - self.hw + 1), fmt(y - 1.7),
                         fmt(2 * self.hw - 2)))
        if x.get("taxi"):
            y0, y1, a = roof
            ym = (y0 + y1) / 2
            self.add('<rect x="%s" y="%s" width="14" height="6" rx="1.5" '
                     'fill="#fff8d0" stroke="#222" stroke-width="0.8"/>' % (
                         fmt(self.cx - 7), fmt(ym - 3)))
            self.add('<rect x="%s" y="%s" width="12" height="1.6" '
                     'fill="#222"/>' % (fmt(self.cx - 6), fmt(ym - 0.8)))
        if x.get("police"):
            self.light_bar(roof)
        if x.get("ambulance"):
            y0, y1, a = roof
            ym = y0 + (y1 - y0) * 0.55
            self.add('<path d="M%s,%s h4 v5 h5 v4 h-5 v5 h-4 v-5 h-5 v-4 h5 z" '
                     'fill="#d81f26"/>' % (fmt(self.cx - 2), fmt(ym - 7)))
            self.light_bar((y0 + 1, y1, a))
        return self

    def light_bar(self, roof):
        y0, y1, a = roof
        y = y0 + 1.6
        wbar = a * 2 - 3
        x0 = self.cx - wbar / 2
        self.add('<rect x="%s" y="%s" width="%s" height="4.4" rx="1.6" '
                 'fill="#222"/>' % (fmt(x0), fmt(y), fmt(wbar)))
        self.add('<rect x="%s" y="%s" width="%s" height="3" rx="1" '
                 'fill="#ff2a2a"/>' % (fmt(x0 + 1), fmt(y + 0.7),
                                       fmt(wbar / 2 - 2)))
        self.add('<rect x="%s" y="%s" width="%s" height="3" rx="1" '
                 'fill="#2a6bff"/>' % (fmt(self.cx + 1), fmt(y + 0.7),
                                       fmt(wbar / 2 - 2)))

    def pickup_bed(self):
        y0, y1 = self.Y(0.56), self.Y(0.955)
        a = self.hw - 2.8
        self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="1.5" '
                 'fill="%s" stroke="%s" stroke-width="0.7"/>' % (
                     fmt(self.cx - a), fmt(y0), fmt(2 * a), fmt(y1 - y0),
                     "#3a3430", shade(self.colour, 0.4)))
        for i in range(1, 6):
            yy = y0 + (y1 - y0) * i / 6
            self.add('<rect x="%s" y="%s" width="%s" height="0.9" '
                     'fill="#5a524c"/>' % (fmt(self.cx - a + 1.5), fmt(yy),
                                            fmt(2 * a - 3)))
        if self.x.get("cargo"):
            self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="1" '
                     'fill="#b98d52" stroke="#5a3e1c" stroke-width="0.7"/>' % (
                         fmt(self.cx - a + 3), fmt(y0 + 4), fmt(a * 1.1),
                         fmt((y1 - y0) * 0.4)))
            self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="1" '
                     'fill="#c9a066" stroke="#5a3e1c" stroke-width="0.7"/>' % (
                         fmt(self.cx + a * 0.05), fmt(y0 + (y1 - y0) * 0.5),
                         fmt(a * 0.8), fmt((y1 - y0) * 0.36)))

    def cockpit(self):
        y0, y1 = self.Y(0.43), self.Y(0.72)
        a = self.hw * 0.74
        self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="5" '
                 'fill="#262626" stroke="%s" stroke-width="0.8"/>' % (
                     fmt(self.cx - a), fmt(y0), fmt(2 * a), fmt(y1 - y0),
                     shade(self.colour, 0.4)))
        seat = self.x.get("seats", "#444")
        for s in (-1, 1):
            sx = self.cx + s * a * 0.5
            self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="3" '
                     'fill="%s" stroke="#111" stroke-width="0.6"/>' % (
                         fmt(sx - a * 0.36), fmt(y0 + 6), fmt(a * 0.72),
                         fmt((y1 - y0) * 0.55), seat))
            self.add('<rect x="%s" y="%s" width="%s" height="3" rx="1.5" '
                     'fill="%s"/>' % (fmt(sx - a * 0.25),
                                      fmt(y0 + 6 + (y1 - y0) * 0.55 - 1),
                                      fmt(a * 0.5), shade(seat, 0.7)))
        # steering wheel in front of the driver's (left) seat
        self.add('<ellipse cx="%s" cy="%s" rx="3" ry="1.3" fill="none" '
                 'stroke="#111" stroke-width="1.1"/>' % (
                     fmt(self.cx - a * 0.5), fmt(y0 + 3.4)))
        # roll hoops
        for s in (-1, 1):
            self.add('<rect x="%s" y="%s" width="%s" height="2" rx="1" '
                     'fill="#888"/>' % (fmt(self.cx + s * a * 0.5 - 4),
                                        fmt(y1 - 1), "8"))

    def build_truck(self):
        # cargo box first (it sits behind the cab), then the cab over it
        box = self.x.get("box", "#dddddd")
        by0, by1 = self.Y(0.285), self.Y(1.0)
        self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="2.5" '
                 'fill="%s" stroke="%s" stroke-width="1"/>' % (
                     fmt(self.cx - self.hw), fmt(by0), fmt(2 * self.hw),
                     fmt(by1 - by0), self.side_gradient("box", box, 0.82, 1.05),
                     shade(box, 0.45)))
        for i in range(1, 9):
            yy = by0 + (by1 - by0) * i / 9
            self.add('<rect x="%s" y="%s" width="%s" height="1" fill="%s"/>' % (
                fmt(self.cx - self.hw + 2), fmt(yy), fmt(2 * self.hw - 4),
                shade(box, 0.8)))
        st = self.x.get("box_stripe")
        if st:
            for s in (-1, 1):
                self.add('<rect x="%s" y="%s" width="3" height="%s" '
                         'fill="%s"/>' % (fmt(self.cx + s * (self.hw - 3.5) - 1.5),
                                          fmt(by0 + 2), fmt(by1 - by0 - 4), st))
        # rear lamps on the box
        y = by1
        for s in (-1, 1):
            self.add('<rect x="%s" y="%s" width="6" height="2.4" rx="0.8" '
                     'fill="#e0141e" stroke="#5a0000" stroke-width="0.5"/>' % (
                         fmt(self.cx + s * (self.hw - 5) - 3), fmt(y - 3.4)))
        self.body(length=self.bl * self.shape["cab"])
        self.lamps_front(round_lamps=False)
        self.glass()
        self.roof()
        # sun visor / air deflector
        y0, y1, a = self.Y(0.12), self.Y(0.265), self.hw * 0.9
        self.add('<rect x="%s" y="%s" width="%s" height="%s" rx="2" '
                 'fill="%s" opacity="0.6"/>' % (
                     fmt(self.cx - a + 3), fmt(y1 - 6), fmt(2 * a - 6), "4",
                     shade(self.colour, 1.35)))
        return self

    def svg(self, standalone=True):
        inner = "\n".join(self.parts)
        defs = "<defs>%s</defs>" % "".join(self.defs)
        if not standalone:
            return defs + "\n" + inner
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" '
                'viewBox="0 0 %s %s">\n%s\n%s\n</svg>\n' % (
                    fmt(self.w), fmt(self.h), fmt(self.w), fmt(self.h),
                    defs, inner))


def make_car(i, uid=None):
    kind, colour, w, l, extras = CARS[i]
    return Car(uid or "c%02d" % (i + 1), kind, colour, w, l, extras).build()


# ----------------------------------------------------------------------------
# crash burst


def star_points(cx, cy, n, r_out, r_in, rng, jitter=0.25, rot=0.0):
    pts = []
    for k in range(2 * n):
        ang = rot + math.pi * k / n
        if k % 2 == 0:
            r = r_out * (1 - jitter + 2 * jitter * rng.random())
        else:
            r = r_in * (0.85 + 0.3 * rng.random())
        pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in pts)


def crash_svg(size=96):
    rng = random.Random(1979)
    c = size / 2
    parts = []
    defs = ('<radialGradient id="core" cx="0.5" cy="0.5" r="0.5">'
            '<stop offset="0" stop-color="#ffffff"/>'
            '<stop offset="0.45" stop-color="#fff7b0"/>'
            '<stop offset="1" stop-color="#ffd23a" stop-opacity="0"/>'
            '</radialGradient>'
            '<radialGradient id="smoke" cx="0.5" cy="0.5" r="0.5">'
            '<stop offset="0" stop-color="#4a4a4a" stop-opacity="0.75"/>'
            '<stop offset="1" stop-color="#4a4a4a" stop-opacity="0"/>'
            '</radialGradient>')
    # smoke puffs behind everything
    for k in range(9):
        ang = 2 * math.pi * k / 9 + rng.random() * 0.5
        r = size * (0.25 + 0.05 * rng.random())
        pr = size * (0.12 + 0.03 * rng.random())
        parts.append('<circle cx="%s" cy="%s" r="%s" fill="url(#smoke)"/>' % (
            fmt(c + r * math.cos(ang)), fmt(c + r * math.sin(ang)), fmt(pr)))
    layers = [
        (13, 0.40, 0.23, "#c81e12", "#7a0d06"),
        (11, 0.345, 0.195, "#f05a14", None),
        (10, 0.275, 0.155, "#ff9b1e", None),
        (9, 0.20, 0.11, "#ffd23a", None),
    ]
    for idx, (n, ro, ri, col, stroke) in enumerate(layers):
        pts = star_points(c, c, n, size * ro, size * ri, rng,
                          jitter=0.18, rot=rng.random() * math.pi)
        st = (' stroke="%s" stroke-width="1.2" stroke-linejoin="round"' % stroke
              if stroke else "")
        parts.append('<polygon points="%s" fill="%s"%s/>' % (pts, col, st))
    parts.append('<circle cx="%s" cy="%s" r="%s" fill="url(#core)"/>' % (
        fmt(c), fmt(c), fmt(size * 0.17)))
    # flying debris and sparks
    for k in range(10):
        ang = rng.random() * 2 * math.pi
        r0 = size * 0.28
        r1 = size * (0.37 + 0.06 * rng.random())
        parts.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="#fff3a0" '
                     'stroke-width="1.3" stroke-linecap="round"/>' % (
                         fmt(c + r0 * math.cos(ang)), fmt(c + r0 * math.sin(ang)),
                         fmt(c + r1 * math.cos(ang)), fmt(c + r1 * math.sin(ang))))
    for k in range(5):
        ang = rng.random() * 2 * math.pi
        r = size * (0.34 + 0.07 * rng.random())
        x, y = c + r * math.cos(ang), c + r * math.sin(ang)
        parts.append('<rect x="%s" y="%s" width="3.5" height="2.5" fill="#2b2b2b" '
                     'transform="rotate(%d %s %s)"/>' % (
                         fmt(x - 1.75), fmt(y - 1.25), rng.randint(0, 90),
                         fmt(x), fmt(y)))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n' % (
                size, size, size, size, defs, "\n".join(parts)))


# ----------------------------------------------------------------------------
# title picture: the red sports car racing along a stretch of road


def menu_svg(w=400, h=270):
    car = make_car(0, uid="hero")
    scale = 2.1
    parts = []
    defs = [
        '<linearGradient id="asphalt" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#3b3d42"/>'
        '<stop offset="1" stop-color="#2a2b2f"/></linearGradient>',
        '<linearGradient id="speed" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#ffffff" stop-opacity="0"/>'
        '<stop offset="1" stop-color="#ffffff" stop-opacity="0.9"/>'
        '</linearGradient>',
        '<linearGradient id="flame" x1="1" y1="0" x2="0" y2="0">'
        '<stop offset="0" stop-color="#fff3a0"/>'
        '<stop offset="0.4" stop-color="#ff9b1e"/>'
        '<stop offset="1" stop-color="#e8401a" stop-opacity="0"/>'
        '</linearGradient>',
        '<filter id="blur" x="-20%" y="-20%" width="140%" height="140%">'
        '<feGaussianBlur stdDeviation="3"/></filter>',
    ]
    tilt = -12
    # road band, tilted, with kerbs and lane dashes
    road_h = 150
    parts.append('<g mask="url(#fade)"><g transform="rotate(%d %d %d)">' % (
        tilt, w / 2, h / 2))
    rx0, ry0 = -60, h / 2 - road_h / 2
    parts.append('<rect x="%d" y="%s" width="%d" height="%d" '
                 'fill="url(#asphalt)"/>' % (rx0, fmt(ry0), w + 120, road_h))
    for edge in (ry0 - 8, ry0 + road_h):
        for i in range(0, w + 120, 24):
            col = "#d8261e" if (i // 24) % 2 == 0 else "#f4f4f4"
            parts.append('<rect x="%d" y="%s" width="24" height="8" '
                         'fill="%s"/>' % (rx0 + i, fmt(edge), col))
    for i in range(0, w + 120, 56):
        parts.append('<rect x="%d" y="%s" width="30" height="5" rx="1" '
                     'fill="#f0f0f0"/>' % (rx0 + i, fmt(h / 2 - 2.5)))
    parts.append('</g></g>')
    # the car: nose pointing right along the road
    cw, ch = car.w * scale, car.h * scale
    cx, cy = w * 0.58, h / 2 + 30
    # soft shadow under the car
    parts.append('<g transform="translate(%s %s) rotate(%d)">' % (
        fmt(cx), fmt(cy), 90 + tilt))
    parts.append('<rect x="%s" y="%s" width="%s" height="%s" rx="16" '
                 'fill="#000" opacity="0.45" filter="url(#blur)"/>' % (
                     fmt(-cw / 2 + 8), fmt(-ch / 2 + 6), fmt(cw - 10),
                     fmt(ch - 4)))
    # speed streaks trailing behind (below the car in its own frame)
    rng = random.Random(7)
    for k in range(7):
        xx = -cw / 2 + 6 + k * (cw - 12) / 6
        ln = 40 + rng.random() * 55
        parts.append('<rect x="%s" y="%s" width="2.6" height="%s" rx="1.3" '
                     'fill="url(#speedv)" opacity="0.85"/>' % (
                         fmt(xx - 1.3), fmt(ch / 2 + 4), fmt(ln)))
    # exhaust flames
    for s in (-1, 1):
        parts.append('<path d="M%s,%s q4,14 0,26 q-4,-12 0,-26 z" '
                     'fill="url(#flamev)"/>' % (fmt(s * 9), fmt(ch / 2 - 2)))
    parts.append('<g transform="translate(%s %s) scale(%s)">' % (
        fmt(-cw / 2), fmt(-ch / 2), fmt(scale)))
    parts.append(car.svg(standalone=False))
    parts.append('</g></g>')
    defs.append('<linearGradient id="speedv" x1="0" y1="0" x2="0" y2="1">'
                '<stop offset="0" stop-color="#ffffff" stop-opacity="0.95"/>'
                '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/>'
                '</linearGradient>')
    defs.append('<linearGradient id="flamev" x1="0" y1="0" x2="0" y2="1">'
                '<stop offset="0" stop-color="#fff3a0"/>'
                '<stop offset="0.4" stop-color="#ff9b1e"/>'
                '<stop offset="1" stop-color="#e8401a" stop-opacity="0"/>'
                '</linearGradient>')
    # long speed lines across the picture, behind the car's path
    for k, (yy, ln, op) in enumerate([(48, 150, 0.7), (70, 90, 0.5),
                                      (196, 130, 0.6), (222, 80, 0.45),
                                      (240, 120, 0.35)]):
        parts.insert(0, '')
        parts.append('<rect x="%d" y="%d" width="%d" height="3" rx="1.5" '
                     'fill="url(#speed)" opacity="%s" '
                     'transform="rotate(%d %d %d)"/>' % (
                         10 + k * 9, yy, ln, fmt(op), tilt, w / 2, h / 2))
    # the road fades in at the left and out at the right
    defs.append('<linearGradient id="fadeg" x1="0" y1="0" x2="1" y2="0">'
                '<stop offset="0" stop-color="#000"/>'
                '<stop offset="0.22" stop-color="#fff"/>'
                '<stop offset="0.82" stop-color="#fff"/>'
                '<stop offset="1" stop-color="#000"/></linearGradient>'
                '<mask id="fade" maskUnits="userSpaceOnUse" x="0" y="0" '
                'width="%d" height="%d"><rect width="%d" height="%d" '
                'fill="url(#fadeg)"/></mask>' % (w, h, w, h))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n<defs>%s</defs>\n<g>'
            '\n%s\n</g>\n</svg>\n' % (w, h, w, h, "".join(defs),
                                       "\n".join(p for p in parts if p)))


# ----------------------------------------------------------------------------
# menu and window-list icon: the red sports car on a stretch of road, seen
# from above like the traffic


def icon_svg(size=256):
    car = make_car(0, uid="icon")
    scale = size * 0.76 / car.h
    cw, ch = car.w * scale, car.h * scale
    kerb = size * 0.075
    block = size / 8
    parts = []
    defs = ('<linearGradient id="asphalt" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#44464c"/>'
            '<stop offset="1" stop-color="#2a2b2f"/></linearGradient>'
            '<clipPath id="tile"><rect width="%d" height="%d" rx="%s"/>'
            '</clipPath>'
            '<filter id="blur" x="-20%%" y="-20%%" width="140%%" height="140%%">'
            '<feGaussianBlur stdDeviation="%s"/></filter>' % (
                size, size, fmt(size * 0.16), fmt(size * 0.02)))
    parts.append('<g clip-path="url(#tile)">')
    parts.append('<rect width="%d" height="%d" fill="url(#asphalt)"/>' % (
        size, size))
    # kerbs down both edges, red and white blocks
    for x in (0, size - kerb):
        for i in range(8):
            col = "#d8261e" if i % 2 == 0 else "#f4f4f4"
            parts.append('<rect x="%s" y="%s" width="%s" height="%s" '
                         'fill="%s"/>' % (fmt(x), fmt(i * block), fmt(kerb),
                                          fmt(block), col))
    # lane dashes either side of the car
    for x in (size * 0.25, size * 0.75):
        for i in range(4):
            parts.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" '
                         'fill="#f0f0f0" opacity="0.9"/>' % (
                             fmt(x - size * 0.02), fmt(size * (0.06 + i * 0.25)),
                             fmt(size * 0.04), fmt(size * 0.13),
                             fmt(size * 0.01)))
    parts.append('</g>')
    # the car, nose up, over a soft shadow
    x0, y0 = (size - cw) / 2, (size - ch) / 2
    parts.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" '
                 'fill="#000" opacity="0.5" filter="url(#blur)"/>' % (
                     fmt(x0 + size * 0.04), fmt(y0 + size * 0.03),
                     fmt(cw - size * 0.05), fmt(ch - size * 0.02),
                     fmt(size * 0.06)))
    parts.append('<g transform="translate(%s %s) scale(%s)">' % (
        fmt(x0), fmt(y0), fmt(scale)))
    parts.append(car.svg(standalone=False))
    parts.append('</g>')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n<defs>%s</defs>\n%s\n</svg>\n' % (
                size, size, size, size, defs, "\n".join(parts)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "svg"
    os.makedirs(out, exist_ok=True)
    for i in range(len(CARS)):
        with open(os.path.join(out, "car_%02d.svg" % (i + 1)), "w") as f:
            f.write(make_car(i).svg())
    with open(os.path.join(out, "crash.svg"), "w") as f:
        f.write(crash_svg())
    with open(os.path.join(out, "menu_car.svg"), "w") as f:
        f.write(menu_svg())
    with open(os.path.join(out, "icon.svg"), "w") as f:
        f.write(icon_svg())


if __name__ == "__main__":
    main()

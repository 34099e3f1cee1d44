"""How sharp the page shows the game on a screen of a given devicePixelRatio: the share of
blended pixels (neither the background's colour nor the text's) round the score on the title
screen, in a screenshot of the page at the screen's own pixels. Text drawn at the game's 480 x
800 already has some (its smoothed edges); a picture smoothed up by the browser has about twice
as many. Used by run_web.py (case sharpness) and bench/web_bench.py."""

import base64
import struct
import time
import zlib
from collections import Counter

# The title screen's "Score: 0" (white, 40 px, centred at (240, 550) of the 480 x 800 screen),
# with its margin of background.
SCORE_AREA = (140, 522, 340, 578)
# How far a channel may be from one of the two colours for a pixel to count as that colour.
NEAR = 12


def read_png(blob):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, not interlaced,
    as Chromium writes its screenshots."""
    assert blob[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, data, header = 8, b"", None
    while at < len(blob):
        length, kind = struct.unpack(">I4s", blob[at:at + 8])
        body = blob[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and not interlace, f"an unexpected PNG {header}"
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else
                                      up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def blend_share(pixels):
    """The share of `pixels` near neither of their two commonest colours."""
    two = [colour for colour, _ in Counter(pixels).most_common(2)]

    def near(pixel, colour):
        return all(abs(a - b) <= NEAR for a, b in zip(pixel, colour))
    blended = sum(1 for p in pixels if not any(near(p, colour) for colour in two))
    return blended / len(pixels)


def score_blend_share(driver, ratio, canvas_id="canvas"):
    """Shows the page at devicePixelRatio `ratio` in an 800 x 1000 viewport and returns
    (share, the screenshot of the score's area at the screen's pixels as PNG bytes, the canvas's
    CSS width)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 800, "height": 1000, "deviceScaleFactor": ratio, "mobile": False})
    # The page fits itself in its own handlers, a moment after the change: the layout counts
    # once two reads 0.2 s apart agree.
    read = ("var r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [devicePixelRatio, r.left, r.top, r.width, r.height];")
    last = None
    give_up = time.monotonic() + 10
    while time.monotonic() < give_up:
        now = driver.execute_script(read, canvas_id)
        if now == last and now[0] == ratio:
            break
        last = now
        time.sleep(0.2)
    _, left, top, width, height = last
    scale = width / 480
    x0, y0, x1, y1 = SCORE_AREA
    clip = {"x": left + x0 * scale, "y": top + y0 * scale, "width": (x1 - x0) * scale,
            "height": (y1 - y0) * scale, "scale": 1}
    shot = base64.b64decode(driver.execute_cdp_cmd("Page.captureScreenshot",
                                                   {"format": "png", "clip": clip})["data"])
    _, _, rows = read_png(shot)
    pixels = [pixel for row in rows for pixel in row]
    return blend_share(pixels), shot, width

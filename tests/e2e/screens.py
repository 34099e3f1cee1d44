"""What the game's two screens look like from outside: the checks on a screenshot of the title
screen and of a race frame, and the measurements the cases need (where the player car is)."""

import os
import subprocess

from harness import BLACK, GRAY, HEIGHT, WHITE, WIDTH, check, color_is

TITLE_PICTURE_AT = (40, 150)
LANE_WIDTH = 10
# Five columns spread over the width, i * int((480 - 5 * 10) / 4 + 10) apart: 0, 117, 234, 351
# and 468 (the last two pixels short of the right edge).
LANE_XS = [i * int((WIDTH - 5 * LANE_WIDTH) / 4 + LANE_WIDTH) for i in range(5)]
DASH, GAP = 80, 20
PLAYER_LEFT = WIDTH // 2
# The car pictures leave one to three transparent columns at their sides on their bottom 81 rows.
EDGE_SLACK = 3


def expected_title_picture(assets_dir):
    """The title picture as it should look on the gray background (ImageMagick composites it)."""
    blob = subprocess.run(
        ["convert", "-size", "400x270", "xc:rgb(150,150,150)", f"{assets_dir}/menu_car.png",
         "-composite", "-depth", "8", "rgb:-"], check=True, capture_output=True,
        timeout=30).stdout
    return blob


def _opaque_colours(path):
    """{(r, g, b): pixel count} of the fully opaque pixels of a picture (ImageMagick reads it)."""
    blob = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True, timeout=30).stdout
    counts = {}
    for i in range(0, len(blob), 4):
        if blob[i + 3] == 255:
            colour = tuple(blob[i:i + 3])
            counts[colour] = counts.get(colour, 0) + 1
    return counts


def burst_colours(assets_dir):
    """The colours that only the crash picture has: its opaque colours found in no car picture
    and neither GRAY nor WHITE, each covering at least 100 of its pixels."""
    cars = set()
    car_dir = f"{assets_dir}/car"
    for name in os.listdir(car_dir):
        if name.endswith(".png"):
            cars.update(_opaque_colours(f"{car_dir}/{name}"))
    crash = _opaque_colours(f"{assets_dir}/crash.png")
    return {c for c, n in crash.items() if n >= 100 and c not in cars and c not in (GRAY, WHITE)}


# A burst cut in half by a screen edge still shows a few hundred pixels of these colours.
BURST_PIXELS = 200


def shows_crash(frame, colours, top=0):
    """True when the crash picture is drawn on `frame` at or below row `top` (`colours` from
    burst_colours)."""
    wanted = {bytes(c) for c in colours}
    data = frame.data
    found = 0
    for i in range(top * frame.width * 3, len(data), 3):
        if data[i:i + 3] in wanted:
            found += 1
            if found >= BURST_PIXELS:
                return True
    return False


def _count(frame, box, predicate):
    x, y, w, h = box
    return [(px, py) for px, py, c in frame.pixels(x, y, w, h) if predicate(c)]


def _centre_of(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2


def _check_centred_text(frame, where, name, colour, is_colour, rows, least, centre_y):
    """A line of text of one colour on the rows (first, count), centred on the screen's middle
    column and on centre_y."""
    first, count = rows
    points = _count(frame, (0, first, WIDTH, count), is_colour)
    check(len(points) >= least, f"{where}: the {colour} {name} around y = {centre_y}",
          f"at least {least} {colour} pixels on rows {first}-{first + count - 1}", f"{len(points)}",
          frame)
    cx, cy = _centre_of(points)
    check(abs(cx - 240) <= 4 and abs(cy - centre_y) <= 8,
          f"{where}: the {name} centred on (240, {centre_y})",
          f"centre within (240 +- 4, {centre_y} +- 8)", f"({cx:.0f}, {cy:.0f})", frame)


def _is_black(c):
    return max(c) <= 40


def _is_white(c):
    return min(c) >= 235


def _is_red(c):
    return c[0] >= 170 and c[1] <= 40 and c[2] <= 40


def _rows_all(frame, top, bottom, color, x=0, width=WIDTH):
    """The first row in [top, bottom) that is not all `color` over [x, x + width), or None."""
    wanted = bytes(color) * width
    for y in range(top, bottom):
        if frame.row(y, x, width) != wanted:
            return y
    return None


def is_title_screen(frame, reference):
    """True when the title picture region is exactly as on the reference title screen."""
    x, y = TITLE_PICTURE_AT
    return all(frame.row(yy, x, 400) == reference.row(yy, x, 400) for yy in range(y, y + 270, 9))


def check_title_screen(frame, picture, reader, score=None):
    """The title screen: GRAY background, the title picture at (40, 150), the black heading
    around y = 450, "Score: <score>" in white around y = 550, the red prompt around y = 600.
    Returns the score it shows."""
    where = "title screen"
    bad = _rows_all(frame, 0, TITLE_PICTURE_AT[1], GRAY)
    check(bad is None, f"{where}: the background above the title picture",
          "rows 0-149 all GRAY (150,150,150)", f"row {bad} is not", frame)
    for x, width in ((0, 40), (440, 40)):
        bad = _rows_all(frame, 150, 420, GRAY, x, width)
        check(bad is None, f"{where}: the background beside the title picture",
              f"columns {x}-{x + width - 1} all GRAY on rows 150-419", f"row {bad} is not", frame)
    bad = _rows_all(frame, 420, 426, GRAY)
    check(bad is None, f"{where}: the background under the title picture",
          "rows 420-425 all GRAY", f"row {bad} is not", frame)
    bad = _rows_all(frame, 640, HEIGHT, GRAY)
    check(bad is None, f"{where}: the background under the prompt", "rows 640-799 all GRAY",
          f"row {bad} is not", frame)

    x0, y0 = TITLE_PICTURE_AT
    close = 0
    for row in range(270):
        seen = frame.row(y0 + row, x0, 400)
        wanted = picture[row * 1200:(row + 1) * 1200]
        close += sum(1 for i in range(0, 1200, 3)
                     if abs(seen[i] - wanted[i]) <= 4 and abs(seen[i + 1] - wanted[i + 1]) <= 4
                     and abs(seen[i + 2] - wanted[i + 2]) <= 4)
    share = close / (400 * 270)
    check(share >= 0.97, f"{where}: the title picture (assets/menu_car.png) at (40, 150)",
          "at least 97 % of its 400x270 pixels within 4 of the picture on GRAY",
          f"{share:.1%}", frame)

    _check_centred_text(frame, where, "heading", "black", _is_black, (426, 50), 800, 450)

    white = _count(frame, (0, 525, WIDTH, 50), _is_white)
    check(len(white) >= 300, f"{where}: the white score around y = 550",
          "at least 300 white pixels on rows 525-574", f"{len(white)}", frame)
    shown = reader.read(frame, 240, 550, WHITE)
    check(shown is not None, f'{where}: "Score: <number>" around y = 550',
          'legible white text "Score: <number>" centred on (240, 550)', "not legible", frame)
    if score is not None:
        check(shown == score, f"{where}: the score shown", f'"Score: {score}"',
              f'"Score: {shown}"', frame)

    _check_centred_text(frame, where, "prompt", "red", _is_red, (580, 40), 300, 600)
    return shown


def _is_road(c):
    return color_is(c, GRAY) or color_is(c, WHITE)


def player_span(frame):
    """(left, right) of the one car that stands on the bottom edge, or None when there is not
    exactly one thing other than road on the bottom rows (a traffic car passing by)."""
    columns = []
    for x in range(frame.width):
        # The shortest car picture is 81 pixels tall, so these rows are the player car's.
        for y in range(HEIGHT - 1, HEIGHT - 82, -1):
            if not _is_road(frame.pixel(x, y)):
                columns.append(x)
                break
    return single_span(columns)


def single_span(columns):
    """(first, last) of `columns` (ascending) where they make one run with gaps of at most 3
    (a car's own dark pixels), or None when they are empty or make more than one."""
    if not columns:
        return None
    runs = [[columns[0], columns[0]]]
    for x in columns[1:]:
        if x <= runs[-1][1] + 3:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return tuple(runs[0]) if len(runs) == 1 else None


def bottom_touched(frame, span):
    """True when the car over `span` reaches one of the three bottom rows."""
    left, right = span
    return any(not _is_road(frame.pixel(x, y)) for x in range(left, right + 1)
               for y in (HEIGHT - 1, HEIGHT - 2, HEIGHT - 3))


def lane_columns(frame):
    """The runs of columns that are mostly WHITE: the lane marking columns."""
    stride = frame.width * 3
    data = frame.data
    white_columns = []
    for x in range(frame.width):
        r, g, b = data[3 * x::stride], data[3 * x + 1::stride], data[3 * x + 2::stride]
        count = sum(1 for i in range(frame.height) if r[i] == 255 and g[i] == 255 and b[i] == 255)
        if count >= frame.height // 2:
            white_columns.append(x)
    runs = []
    for x in white_columns:
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(r) for r in runs]


def dash_gaps(frame, x):
    """The lengths of the GRAY runs between two WHITE runs down column `x`."""
    lengths = []
    run = None
    previous_white = False
    for y in range(frame.height):
        c = frame.pixel(x, y)
        if color_is(c, WHITE):
            if run is not None and previous_white:
                lengths.append(run)
            run = None
            previous_white = True
        elif color_is(c, GRAY):
            run = 1 if run is None else run + 1
        else:
            run = None
            previous_white = False
    return lengths


def check_race_frame(frame, reader, score=None):
    """A race frame: the road GRAY with five white dash columns, the player car on the bottom
    edge with its left edge at x = 240 (as at a race start), "Score: <score>" at the top left
    (any multiple of 10 when `score` is None)."""
    where = "race frame"
    gray = sum(1 for i in range(0, len(frame.data), 3 * 7)
               if frame.data[i] == 150 and frame.data[i + 1] == 150 and frame.data[i + 2] == 150)
    share = gray / (len(frame.data) // (3 * 7))
    check(share >= 0.6, f"{where}: a GRAY road", "at least 60 % GRAY pixels", f"{share:.0%}",
          frame)

    lanes = lane_columns(frame)
    wanted = [(x, x + LANE_WIDTH - 1) for x in LANE_XS]
    check(lanes == wanted, f"{where}: five white lane marking columns",
          f"WHITE on most rows exactly over columns {wanted}", f"{lanes}", frame)
    for x in LANE_XS:
        gaps = dash_gaps(frame, x + LANE_WIDTH // 2)
        full = [g for g in gaps if g == GAP]
        check(len(full) >= 4 and all(g <= GAP for g in gaps),
              f"{where}: the lane column at x = {x} is dashed",
              f"{DASH}-pixel dashes with {GAP}-pixel GRAY gaps (at least 4 whole gaps)",
              f"gaps of {gaps}", frame)

    span = player_span(frame)
    check(span is not None, f"{where}: the player car on the bottom edge",
          "exactly one car on the bottom rows", "none or several", frame)
    left, right = span
    check(PLAYER_LEFT <= left <= PLAYER_LEFT + EDGE_SLACK, f"{where}: the player car's left edge",
          f"x = {PLAYER_LEFT} (up to {EDGE_SLACK} transparent columns)", f"x = {left}", frame)
    check(40 <= right - left + 1 <= 64, f"{where}: the player car's width",
          "40 to 64 pixels (a car picture)", f"{right - left + 1}", frame)
    check(bottom_touched(frame, span), f"{where}: the player car's bottom on the bottom edge",
          "car pixels on rows 797-799", "road only", frame)

    shown = reader.read(frame, 80, 20, BLACK)
    if score is None:
        # Traffic cars placed above the top edge together collide whenever they overlap
        # sideways, so a race may have scored by its first frame: any multiple of 10.
        check(shown is not None and shown % 10 == 0,
              f'{where}: "Score: <points>" in black at the top left (centred on 80, 20)',
              '"Score: " and a multiple of 10',
              "not legible" if shown is None else f'"Score: {shown}"', frame)
    else:
        check(shown == score,
              f'{where}: "Score: {score}" in black at the top left (centred on 80, 20)',
              f'"Score: {score}"', "not legible" if shown is None else f'"Score: {shown}"', frame)
    return span


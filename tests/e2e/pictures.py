"""Screenshots as pictures: an RGB frame with the time it was taken, and the two formats the
screenshot tools write (an X window dump from xwd, a binary PPM/PGM from ImageMagick).

Python 3 standard library only.
"""

import array
import re
import zlib


class Frame:
    """An RGB picture (8 bits a channel), a screenshot or a part of one."""

    def __init__(self, width, height, data, taken_at=0.0, path=None):
        self.width = width
        self.height = height
        self.data = data
        self.taken_at = taken_at
        self.path = path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y, x=0, width=None):
        width = self.width - x if width is None else width
        start = (y * self.width + x) * 3
        return self.data[start:start + width * 3]

    def crop(self, x, y, width, height):
        rows = [self.row(y + r, x, width) for r in range(height)]
        return Frame(width, height, b"".join(rows), self.taken_at)

    def pixels(self, x, y, width, height):
        """Yields (x, y, (r, g, b)) over a rectangle."""
        for yy in range(y, y + height):
            row = self.row(yy, x, width)
            for i in range(width):
                yield x + i, yy, (row[3 * i], row[3 * i + 1], row[3 * i + 2])

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.row(y) for y in range(self.height))

        def chunk(kind, body):
            return (len(body).to_bytes(4, "big") + kind + body +
                    zlib.crc32(kind + body).to_bytes(4, "big"))

        header = self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big") + bytes(
            [8, 2, 0, 0, 0])
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 3)) + chunk(b"IEND", b""))
        self.path = path


def parse_pnm(blob):
    """Parses a binary PPM (P6) or PGM (P5) with 8-bit samples: (kind, width, height, data)."""
    match = re.match(rb"(P[56])\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
    if not match or match.group(4) != b"255":
        raise RuntimeError("not an 8-bit binary PPM/PGM")
    return (match.group(1).decode(), int(match.group(2)), int(match.group(3)),
            blob[match.end():])


def parse_xwd(blob):
    """An X window dump of 8-bit red, green and blue in 32-bit pixels (a 24-bit visual) as a
    Frame; None for any other pixel layout."""
    fields = array.array("I", blob[:100])
    if len(fields) < 25:
        return None
    if fields[0] > 0xffff:  # written big-endian: this machine's order is the other one
        fields.byteswap()
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = (fields[14], fields[15], fields[16])
    colours = fields[19]
    if bits_per_pixel != 32 or bytes_per_line != width * 4 or \
            masks not in ((0xff0000, 0xff00, 0xff), (0xff, 0xff00, 0xff0000)):
        return None
    start = header_size + 12 * colours
    image = blob[start:start + height * bytes_per_line]
    if len(image) != height * bytes_per_line:
        return None
    # Where red, green and blue sit in each pixel's four bytes, as stored.
    shifts = [{0xff: 0, 0xff00: 8, 0xff0000: 16}[m] // 8 for m in masks]
    if byte_order == 1:  # MSBFirst
        shifts = [3 - i for i in shifts]
    rgb = bytearray(width * height * 3)
    for channel, at in enumerate(shifts):
        rgb[channel::3] = image[at::4]
    return Frame(width, height, bytes(rgb))

"""A PNG file read back for the tests: its header, palette and pHYs chunk, and its pixels, from
the chunks and zlib, to check what the program wrote independently of the library it wrote with.
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
PALETTE_TYPE, RGB_TYPE, RGBA_TYPE = 3, 2, 6


class Png:
    """`width`, `height`, `bit_depth`, `colour_type`, `palette` (0xRRGGBB numbers), `phys`
    (pixels a unit across and down, and the unit), and `pixel(x, y)`: a palette index for an
    indexed image, else an 0xRRGGBB number."""

    def __init__(self, data):
        if not data.startswith(SIGNATURE):
            raise ValueError("not a PNG file")
        chunks = list(_chunks(data[len(SIGNATURE):]))
        header = dict(chunks)[b"IHDR"]
        self.width, self.height, self.bit_depth, self.colour_type = struct.unpack(">IIBB", header[:10])
        palette = dict(chunks).get(b"PLTE", b"")
        self.palette = [int.from_bytes(palette[i : i + 3], "big") for i in range(0, len(palette), 3)]
        phys = dict(chunks).get(b"pHYs")
        self.phys = struct.unpack(">IIB", phys) if phys else None
        compressed = b"".join(body for kind, body in chunks if kind == b"IDAT")
        self._rows = _unfiltered_rows(zlib.decompress(compressed), self._row_bytes(), self._step())

    def _channels(self):
        return {PALETTE_TYPE: 1, RGB_TYPE: 3, RGBA_TYPE: 4}[self.colour_type]

    def _row_bytes(self):
        return (self.width * self._channels() * self.bit_depth + 7) // 8

    def _step(self):
        return max(1, self._channels() * self.bit_depth // 8)

    def pixel(self, x, y):
        row = self._rows[y]
        if self.colour_type == PALETTE_TYPE:
            per_byte = 8 // self.bit_depth
            shift = 8 - self.bit_depth * (x % per_byte + 1)
            return row[x // per_byte] >> shift & ((1 << self.bit_depth) - 1)
        i = x * self._channels()
        return row[i] << 16 | row[i + 1] << 8 | row[i + 2]

    def colour(self, x, y):
        """The pixel's colour as an 0xRRGGBB number."""
        value = self.pixel(x, y)
        return self.palette[value] if self.colour_type == PALETTE_TYPE else value


def _chunks(data):
    while data:
        length, kind = struct.unpack(">I4s", data[:8])
        body, crc = data[8 : 8 + length], data[8 + length : 12 + length]
        if zlib.crc32(kind + body) != int.from_bytes(crc, "big"):
            raise ValueError(f"chunk {kind!r} is damaged")
        yield kind, body
        data = data[12 + length :]


def _unfiltered_rows(data, row_bytes, step):
    rows, previous = [], bytes(row_bytes)
    for start in range(0, len(data), row_bytes + 1):
        kind, row = data[start], bytearray(data[start + 1 : start + 1 + row_bytes])
        for i in range(row_bytes):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            up_left = previous[i - step] if i >= step else 0
            row[i] = (row[i] + _predictor(kind, left, up, up_left)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return rows


def _predictor(kind, left, up, up_left):
    if kind == 0:
        return 0
    if kind == 1:
        return left
    if kind == 2:
        return up
    if kind == 3:
        return (left + up) // 2
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    return (left, up, up_left)[distances.index(min(distances))]

"""Bytes the program writes to the terminal for each key, in every kind of terminal picture: on a
pseudo-terminal played as that terminal, 50 movement keys typed one at a time, then a colour key,
each counted from the key to the end of what it made the program write. The figures with a goal
of their own stand beside it and beside their peer, worked out in the same run, as ratios.

The binary is named by the environment variable PENTRAIL."""

import base64
import os
import re
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from played_terminal import KINDS, PlayedTerminal  # noqa: E402
from png import Png  # noqa: E402

MOVEMENT_KEYS = "d" * 20 + "s" * 15 + "a" * 10 + "w" * 5
COLOUR_KEY = "4"
# Every kind of picture's goals, and those of the figures that have their own.
MOVEMENT_GOAL = 200
COLOUR_GOAL = 8 * 1024
TEXT_CELLS_MOVEMENT_GOAL = 30
KITTY_COLOUR_GOAL = 600
# The program answers a key within a frame; this much quiet after it means it wrote all.
QUIET_SECONDS = 0.06
TEXT_CELLS = ("half-blocks", "sextants", "braille")
KITTY_COMMAND = re.compile(rb"\x1b_G([^;]*);([A-Za-z0-9+/=]*)\x1b\\")
# The UTF-8 form of a glyph of the text cells (all of them are three bytes but the space).
GLYPH_BYTES = 3


def bytes_for(terminal, key):
    """What the program writes for `key`."""
    before = len(terminal.output)
    terminal.type(key)
    terminal.read_until_quiet(QUIET_SECONDS)
    return bytes(terminal.output[before:])


# The terminals measured: each kind of picture, and half blocks where the terminal's type says it
# does not erase in the background colour (GNU screen's), so that a colour key redraws every cell.
TERMINALS = [(kind, kind, "xterm-256color") for kind in KINDS] + [
    ("half-blocks, TERM=screen", "half-blocks", "screen")
]


def measure(kind, term):
    """The bytes of each movement key and what the colour key wrote in `kind`, with TERM `term`."""
    with PlayedTerminal(kind, term) as terminal:
        terminal.start()
        terminal.read_until_quiet()
        movements = [len(bytes_for(terminal, key)) for key in MOVEMENT_KEYS]
        colour = bytes_for(terminal, COLOUR_KEY)
        terminal.type("q")
        terminal.read_until_quiet()
    return movements, colour


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def two_colour_png(colour_output):
    """The picture that a kitty graphics colour key sent, as a PNG of one bit a dot in its two
    most common colours (a dot of any other takes the second), its rows unfiltered and
    compressed at zlib's best: what a PNG of the picture's size needs."""
    commands = KITTY_COMMAND.findall(colour_output)
    image = Png(base64.b64decode(b"".join(payload for _, payload in commands)))
    colours = {}
    for y in range(image.height):
        for x in range(image.width):
            colour = image.colour(x, y)
            colours[colour] = colours.get(colour, 0) + 1
    background, foreground = (sorted(colours, key=colours.get, reverse=True) + [0])[:2]
    rows = bytearray()
    for y in range(image.height):
        bits = "".join("0" if image.colour(x, y) == background else "1" for x in range(image.width))
        bits += "0" * (-len(bits) % 8)
        rows += b"\0" + int(bits, 2).to_bytes(len(bits) // 8, "big")
    header = struct.pack(">IIBBBBB", image.width, image.height, 1, 3, 0, 0, 0)
    palette = background.to_bytes(3, "big") + foreground.to_bytes(3, "big")
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"PLTE", palette)
        + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
        + chunk(b"IEND", b"")
    )


def cursor_move_and_glyph(kind):
    """The bytes of the least a movement key in text cells takes: a cursor move to a cell in the
    middle of the terminal and its glyph."""
    played = KINDS[kind]
    return len(f"\x1b[{played.rows // 2};{played.columns // 2}H") + GLYPH_BYTES


def verdict(value, goal):
    return "ok" if value <= goal else "OVER GOAL"


def beside(name, value, goal, peer_name, peer):
    """A figure beside its goal and its peer, as ratios."""
    print(
        f"  {name:<44} {value:>7,.0f}   goal {goal:>5,} ({value / goal:.2f} x, "
        f"{verdict(value, goal)})   {peer_name} {peer:,} ({value / peer:.2f} x)"
    )


def main():
    print()
    print("Terminal picture: bytes written a key, on a pseudo-terminal played as each terminal")
    print(f"  goals: a movement key at most {MOVEMENT_GOAL}, a colour key at most {COLOUR_GOAL}")
    print(f"  {'picture':<24} {'movement key: mean':>19} {'most':>6} {'colour key':>11}")
    figures = {}
    for name, kind, term in TERMINALS:
        movements, colour = measure(kind, term)
        figures[name] = movements, colour
        mean = sum(movements) / len(movements)
        print(
            f"  {name:<24} {mean:>19.0f} {max(movements):>6} {len(colour):>11}"
            f"   {verdict(mean, MOVEMENT_GOAL)}, {verdict(len(colour), COLOUR_GOAL)}"
        )

    print("  Beside their goals and their peers:")
    for kind in TEXT_CELLS:
        movements, _ = figures[kind]
        beside(
            f"{kind}, a movement key (mean)",
            sum(movements) / len(movements),
            TEXT_CELLS_MOVEMENT_GOAL,
            "a cursor move and a glyph",
            cursor_move_and_glyph(kind),
        )
    _, colour = figures["kitty"]
    beside(
        "kitty graphics, a colour key",
        len(colour),
        KITTY_COLOUR_GOAL,
        "its picture as a two-colour PNG",
        len(two_colour_png(colour)),
    )
    # GNU screen's terminal type erases in the default colour only: a new background is every
    # cell written again, a space each.
    played = KINDS["half-blocks"]
    _, colour = figures["half-blocks, TERM=screen"]
    beside(
        "half-blocks, TERM=screen, a colour key",
        len(colour),
        COLOUR_GOAL,
        "a byte a cell",
        played.columns * played.rows,
    )


if __name__ == "__main__":
    main()

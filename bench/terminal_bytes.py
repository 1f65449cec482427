"""Bytes the program writes to the terminal for each key, in every kind of terminal picture: on a
pseudo-terminal played as that terminal, 50 movement keys typed one at a time, then a colour key,
each counted from the key to the end of what it made the program write.

The binary is named by the environment variable PENTRAIL."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from played_terminal import KINDS, PlayedTerminal  # noqa: E402

MOVEMENT_KEYS = "d" * 20 + "s" * 15 + "a" * 10 + "w" * 5
COLOUR_KEY = "4"
MOVEMENT_GOAL = 200
COLOUR_GOAL = 8 * 1024
# The program answers a key within a frame; this much quiet after it means it wrote all.
QUIET_SECONDS = 0.06


def bytes_for(terminal, key):
    before = len(terminal.output)
    terminal.type(key)
    terminal.read_until_quiet(QUIET_SECONDS)
    return len(terminal.output) - before


# The terminals measured: each kind of picture, and half blocks where the terminal's type says it
# does not erase in the background colour (GNU screen's), so that a colour key redraws every cell.
TERMINALS = [(kind, kind, "xterm-256color") for kind in KINDS] + [
    ("half-blocks, TERM=screen", "half-blocks", "screen")
]


def measure(kind, term):
    """The bytes of each movement key and of the colour key in `kind`, with TERM `term`."""
    with PlayedTerminal(kind, term) as terminal:
        terminal.start()
        terminal.read_until_quiet()
        movements = [bytes_for(terminal, key) for key in MOVEMENT_KEYS]
        colour = bytes_for(terminal, COLOUR_KEY)
        terminal.type("q")
        terminal.read_until_quiet()
    return movements, colour


def verdict(value, goal):
    return "ok" if value <= goal else "OVER GOAL"


def main():
    print()
    print("Terminal picture: bytes written a key, on a pseudo-terminal played as each terminal")
    print(f"  goals: a movement key at most {MOVEMENT_GOAL}, a colour key at most {COLOUR_GOAL}")
    print(f"  {'picture':<24} {'movement key: mean':>19} {'most':>6} {'colour key':>11}")
    over = False
    for name, kind, term in TERMINALS:
        movements, colour = measure(kind, term)
        mean = sum(movements) / len(movements)
        print(
            f"  {name:<24} {mean:>19.0f} {max(movements):>6} {colour:>11}"
            f"   {verdict(mean, MOVEMENT_GOAL)}, {verdict(colour, COLOUR_GOAL)}"
        )
        over = over or mean > MOVEMENT_GOAL or colour > COLOUR_GOAL
    if over:
        print("  some figures are over their goals")


if __name__ == "__main__":
    main()

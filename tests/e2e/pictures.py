"""The picture the program shows, as the tests expect it: the colours, where the picture lies
in a canvas of any size, the dots a run of keys draws, and how a canvas differs from that."""

# The sixteen colour numbers as RGB; dots are always white.
# fmt: off
PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]
# fmt: on
WHITE = PALETTE[15]
BLACK, RED, MAGENTA, YELLOW = 0, 4, 5, 14

SURFACE_WIDTH, SURFACE_HEIGHT = 320, 200
CENTRE = (160, 100)


def picture_rectangle(width, height):
    """Where a window of `width` x `height` shows the picture: 4:3, as large as fits inside a
    border of 16 of its 320 x 240 shown pixels, centred. Returns (left, top, width, height)."""
    fit = min(width / 352, height / 272)
    shown_width, shown_height = max(1, int(320 * fit)), max(1, int(240 * fit))
    return (width - shown_width) // 2, (height - shown_height) // 2, shown_width, shown_height


def differences(shot, dots, background):
    """How the screenshot differs from a picture of white `dots` on the colour number
    `background` inside a border of the same colour: descriptions of the first few places."""
    colour = PALETTE[background]
    left, top, width, height = picture_rectangle(shot.width, shot.height)
    found = []
    for y in range(shot.height):
        inside = top <= y < top + height
        spans = [(0, left), (left + width, shot.width)] if inside else [(0, shot.width)]
        if not all(shot.is_span_of(colour, y, start, end) for start, end in spans):
            found.append(f"border row {y} is not {colour:06X}")
            break
    columns = [int(left + (x + 0.5) * width / SURFACE_WIDTH) for x in range(SURFACE_WIDTH)]
    for y in range(SURFACE_HEIGHT):
        row = int(top + (y + 0.5) * height / SURFACE_HEIGHT)
        for x, column in enumerate(columns):
            expected = WHITE if (x, y) in dots else colour
            shown = shot.pixel(column, row)
            if shown != expected:
                found.append(f"({x},{y}) is {shown:06X}, not {expected:06X}")
                if len(found) >= 5:
                    return found
    return found


def line(start, end):
    """The dots from `start` to `end`, both included, along a row or a column."""
    (x0, y0), (x1, y1) = start, end
    return {
        (x, y)
        for x in range(min(x0, x1), max(x0, x1) + 1)
        for y in range(min(y0, y1), max(y0, y1) + 1)
    }


# Colour 1, a line from the centre to the left edge, and on along the picture's four edges.
FRAME_KEYS = "1" + "a" * 160 + "w" * 100 + "d" * 319 + "s" * 199 + "a" * 319
FRAME = (
    line((159, 100), (0, 100))
    | line((0, 99), (0, 0))
    | line((1, 0), (319, 0))
    | line((319, 1), (319, 199))
    | line((318, 199), (0, 199))
)


def saved_differences(image, dots, background):
    """The first few pixels of a saved 320 x 200 picture (a `png.Png`) that differ from white
    `dots` on the colour number `background`."""
    wrong = (
        (x, y)
        for y in range(SURFACE_HEIGHT)
        for x in range(SURFACE_WIDTH)
        if image.colour(x, y) != (WHITE if (x, y) in dots else PALETTE[background])
    )
    return [place for place, _ in zip(wrong, range(5))]

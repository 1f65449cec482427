"""What an install of pentrail holds (the files below its prefix, the colours of its icon), and
what its tests share: a folder's tree and a command's output."""

import os
import stat
import subprocess

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
ICONS = {size: f"share/icons/hicolor/{size}x{size}/apps/pentrail.png" for size in ICON_SIZES}
PROGRAM = "bin/pentrail"
MAN_PAGE = "share/man/man6/pentrail.6.gz"
DESKTOP_ENTRY = "share/applications/pentrail.desktop"
FILES = {
    PROGRAM,
    MAN_PAGE,
    DESKTOP_ENTRY,
    "share/doc/pentrail/copyright",
    "share/doc/pentrail/changelog.gz",
    *ICONS.values(),
}
# The icon's picture: white dots on blue.
ICON_BACKGROUND, ICON_DOTS = 0x0000AA, 0xFFFFFF


def tree(folder):
    """Every file and folder below `folder`, as paths relative to it, with its mode."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            found[os.path.relpath(path, folder)] = stat.S_IMODE(os.lstat(path).st_mode)
    return found


def output_of(command, **options):
    """What `command` wrote on its standard output; it must succeed."""
    return subprocess.run(command, capture_output=True, text=True, check=True, **options).stdout

"""The program installed as a person installs it, with the build's install rules (what make
install runs) into a temporary DESTDIR: every file in its place, a desktop entry that validates,
a man page that renders without a warning, and icons drawn by the program."""

import gzip
import os
import shutil
import subprocess
import tempfile
import unittest

import installation
import png
from installation import output_of, tree

BUILD = os.environ["PENTRAIL_BUILD"]
PROGRAM = os.environ["PENTRAIL"]

# Installs: the name of the DESTDIR folder and the prefix.
INSTALLS = [
    ("the default prefix", "root", "/usr/local"),
    ("a DESTDIR with a space in it", "a root", "/usr/local"),
    ("another prefix", "root", "/opt/pentrail"),
    ("a prefix with a space in it", "root", "/opt/pen trail"),
]
# What the man page must tell: the options, the variable, every display kind and every key.
MAN_PAGE_WORDS = [
    "--display=KIND",
    "--display KIND",
    "--help",
    "--version",
    "PENTRAIL_DISPLAY",
    *("auto window kitty sixel half-blocks sextants braille none".split()),
    "W, A, S, D",
    "0 to 9",
    "Y, U, I, O, P",
    "Space",
    "Q",
    "Print Screen",
    "printf 'dddd4' | pentrail",
    "EXIT STATUS",
    "exit status 0",
    "exit status 2",
]


def install(destdir, prefix):
    subprocess.run(
        ["cmake", "--install", BUILD, "--prefix", prefix],
        env={**os.environ, "DESTDIR": destdir},
        check=True,
        stdout=subprocess.DEVNULL,
    )
    return destdir + prefix


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="pentrail-install-")
        cls.prefix = install(os.path.join(cls.scratch, "a root"), "/usr/local")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def installed(self, name):
        return os.path.join(self.prefix, name)

    def test_an_install_holds_every_file_in_its_place_and_nothing_else(self):
        for name, destdir_name, prefix in INSTALLS:
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                destdir = os.path.join(scratch, destdir_name)
                root = install(destdir, prefix)
                found = tree(destdir)
                folders = {path for path in found if os.path.isdir(os.path.join(destdir, path))}
                expected = {os.path.join(prefix, name)[1:] for name in installation.FILES}
                self.assertEqual(set(found) - folders, expected)
                program = os.path.join(prefix, installation.PROGRAM)[1:]
                for path, mode in found.items():
                    is_executable = path in folders or path == program
                    self.assertEqual(oct(mode), oct(0o755 if is_executable else 0o644), path)
                version = output_of([os.path.join(root, installation.PROGRAM), "--version"])
                self.assertEqual(version, output_of([PROGRAM, "--version"]))

    def test_the_desktop_entry_validates_and_starts_the_program_in_a_window_with_its_icon(self):
        entry = self.installed(installation.DESKTOP_ENTRY)
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        with open(entry, encoding="utf-8") as file:
            lines = file.read().splitlines()
        self.assertEqual(lines[0], "[Desktop Entry]")
        fields = dict(line.split("=", 1) for line in lines[1:] if "=" in line)
        self.assertEqual(fields["Type"], "Application")
        self.assertEqual(fields["Exec"], "pentrail --keys=keyboard")
        self.assertEqual(fields["Icon"], "pentrail")
        self.assertEqual(fields["Terminal"], "false")
        self.assertIn("Graphics", fields["Categories"].split(";"))

    def man_page(self):
        with gzip.open(self.installed(installation.MAN_PAGE)) as file:
            return file.read()

    def test_the_man_page_renders_without_a_warning(self):
        result = subprocess.run(
            ["groff", "-man", "-ww", "-z"], input=self.man_page(), capture_output=True
        )
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))

    def test_the_man_page_tells_the_options_displays_keys_and_exit_status(self):
        # Long lines and no hyphenation, so that no word is broken; ASCII quotes and hyphens.
        result = subprocess.run(
            ["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=1000n", "-rHY=0"],
            input=self.man_page(),
            capture_output=True,
            check=True,
        )
        text = result.stdout.decode().replace("\u2010", "-").replace("\u2212", "-")
        text = text.replace("\u2018", "'").replace("\u2019", "'")
        self.assertIn("pentrail - draw with a one-pixel pen", text)
        self.assertIn("pentrail [--display=KIND]", text)
        for word in MAN_PAGE_WORDS:
            with self.subTest(word):
                self.assertIn(word, text)

    def test_each_icon_is_a_square_of_its_size_the_program_drew_white_on_blue(self):
        for size, name in installation.ICONS.items():
            with self.subTest(size), open(self.installed(name), "rb") as file:
                icon = png.Png(file.read())
                self.assertEqual((icon.width, icon.height), (size, size))
                self.assertEqual(icon.colour_type, png.PALETTE_TYPE)
                self.assertIn(icon.phys, (None, (1, 1, 0), (1, 1, 1)))
                colours = [icon.colour(x, y) for y in range(size) for x in range(size)]
                self.assertEqual(
                    set(colours), {installation.ICON_BACKGROUND, installation.ICON_DOTS}
                )
                edge = [icon.colour(x, y) for x in range(size) for y in (0, size - 1)]
                edge += [icon.colour(x, y) for y in range(size) for x in (0, size - 1)]
                self.assertEqual(set(edge), {installation.ICON_BACKGROUND})


if __name__ == "__main__":
    unittest.main()

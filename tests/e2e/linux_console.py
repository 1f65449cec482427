"""The program at a Linux virtual console without a desktop, in a virtual machine (QEMU with TCG,
made from this machine's Debian packages): for root and for a user in the video group only, the
picture full screen in the console's own mode, keys typed at the console (also before the picture
shows), a switch to another console and back, the console's keyboard and text back at every end,
the report of a PC without colour graphics there, and for a user who may not open the graphics
device the text cells in the console's own colours, which are the PC's."""

import os
import tempfile
import time
import unittest

from console_machine import CONSOLE_MODE, ConsoleMachine, qemu_is_there
from harness import DEADLINE, program_environment
from pictures import BLACK, CENTRE, PALETTE, RED, YELLOW, differences

PROGRAM = program_environment()["PENTRAIL"]
# How long the program may take to show its picture in a machine without KVM.
START_TIME = 90
# The console's text: light grey on black.
TEXT_COLOURS = {PALETTE[BLACK], PALETTE[7]}


def dots_right_of_centre(count):
    x, y = CENTRE
    return {(x + step, y) for step in range(1, count + 1)}


class ConsoleTestCase(unittest.TestCase):
    vga = "std"
    mode = CONSOLE_MODE

    @classmethod
    def setUpClass(cls):
        if not qemu_is_there():
            raise unittest.SkipTest("no qemu-system-x86_64 or busybox")
        cls.folder = tempfile.TemporaryDirectory(prefix="pentrail-console-")
        # The kernel, downloaded once, is kept where the build says.
        kernel_folder = os.environ.get("CONSOLE_MACHINE_FOLDER", cls.folder.name)
        os.makedirs(kernel_folder, exist_ok=True)
        cls.machine = ConsoleMachine(PROGRAM, cls.folder.name, kernel_folder, vga=cls.vga,
                                     mode=cls.mode)
        cls.machine.shell("echo on the second console > /dev/tty2")

    @classmethod
    def tearDownClass(cls):
        cls.machine.close()
        cls.folder.cleanup()

    def wait_for_picture(self, dots, background):
        deadline = time.monotonic() + START_TIME
        while True:
            screen = self.machine.screen()
            found = differences(screen, dots, background)
            if not found:
                return screen
            if time.monotonic() > deadline:
                self.fail(f"the picture never showed: {found}")
            time.sleep(0.5)

    def assert_console_is_back(self, status=0):
        """The program ended with `status`, and the console reads a line typed there, with echo
        and line editing, and shows its text."""
        self.machine.wait_for_serial(rf"ENDED {status}\r?\n", DEADLINE)
        self.machine.type("ok\n")
        self.machine.wait_for_serial(r"TYPED ok\r?\n", DEADLINE)
        screen = self.machine.screen()
        self.assertEqual((screen.width, screen.height), self.mode)
        self.assertEqual(screen.colours(), TEXT_COLOURS)
        self.assertIn("ok", self.machine.console_text())

    def assert_report_waits_for_a_key(self, user, arguments):
        self.machine.start(user, arguments)
        deadline = time.monotonic() + START_TIME
        while "Hit any key to return to system" not in self.machine.console_text():
            self.assertLess(time.monotonic(), deadline, "the report never showed")
            time.sleep(0.5)
        text = self.machine.console_text()
        self.assertIn("Illegal function call in module PENTRAIL at address", text)
        self.machine.type("x")
        self.assert_console_is_back()


class StandardVgaTest(ConsoleTestCase):
    def test_a_user_in_the_video_group_types_ahead_switches_consoles_and_quits(self):
        before = self.machine.screen()
        self.assertEqual((before.width, before.height), CONSOLE_MODE)
        self.machine.start("user")
        # Typed at once, while the shell starts the program and SDL starts.
        self.machine.type("4ddd")
        shown = self.wait_for_picture(dots_right_of_centre(3), RED)
        self.assertEqual((shown.width, shown.height), CONSOLE_MODE)

        self.machine.send_key("ctrl-alt-f2")
        self.assertIn("on the second console", self.machine.console_text(2))
        deadline = time.monotonic() + DEADLINE
        while self.machine.screen().colours() != TEXT_COLOURS:
            self.assertLess(time.monotonic(), deadline, "the second console never showed")
            time.sleep(0.5)
        self.machine.send_key("ctrl-alt-f1")
        self.wait_for_picture(dots_right_of_centre(3), RED)
        self.machine.type("d")
        self.wait_for_picture(dots_right_of_centre(4), RED)

        self.machine.type("q")
        self.assert_console_is_back()

    def test_root_ends_by_a_signal(self):
        self.machine.start("root")
        self.machine.type("pddd")
        self.wait_for_picture(dots_right_of_centre(3), YELLOW)
        self.machine.shell("kill -TERM $(pidof pentrail)")
        self.assert_console_is_back()

    def test_a_crash_gives_the_console_back(self):
        self.machine.start("user")
        self.machine.type("dd")
        self.wait_for_picture(dots_right_of_centre(2), BLACK)
        self.machine.shell("kill -SEGV $(pidof pentrail)")
        self.assert_console_is_back(status=128 + 11)

    def test_without_colour_graphics_the_report_waits_for_a_key(self):
        self.assert_report_waits_for_a_key("user", "--display=none")


class VirtioGpuTest(ConsoleTestCase):
    vga = "virtio"

    def test_the_picture_shows_and_q_ends(self):
        self.machine.start("user")
        self.machine.type("1d")
        shown = self.wait_for_picture(dots_right_of_centre(1), 1)
        self.assertEqual((shown.width, shown.height), CONSOLE_MODE)
        self.machine.type("q")
        self.assert_console_is_back()


class TextCellsTest(ConsoleTestCase):
    # A console of 322 x 101 characters of the kernel's 8 x 16 font: the half blocks fit.
    mode = (2576, 1616)

    def wait_for_colours(self, colours):
        deadline = time.monotonic() + START_TIME
        while (shown := self.machine.screen().colours()) != colours:
            self.assertLess(time.monotonic(), deadline, f"the screen shows {shown}")
            time.sleep(0.5)

    def test_a_user_who_may_not_open_the_graphics_device_gets_the_pcs_colours(self):
        self.machine.start("guest")
        # Yellow, a bright colour as the background, then red, a dark one.
        self.machine.type("pdd")
        self.wait_for_colours({PALETTE[YELLOW], PALETTE[15]})
        self.machine.type("4")
        self.wait_for_colours({PALETTE[RED], PALETTE[15]})
        self.machine.type("q")
        self.assert_console_is_back()

    def test_braille_which_the_consoles_font_lacks_is_the_report(self):
        self.assert_report_waits_for_a_key("guest", "--display=braille")


if __name__ == "__main__":
    unittest.main()

"""A QEMU virtual machine with a Linux virtual console and no desktop, made from this machine's own
Debian packages: Debian's kernel (downloaded once with apt-get and unpacked), busybox, the program
and the libraries that it, SDL and Mesa load. It boots with TCG, so that it runs where KVM is
missing. Keys go in through the monitor's key events as a keyboard types them; pictures come out
as the monitor's screen dumps; a shell on the serial port starts the program on the first console
and reports what happened there."""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

from harness import DEADLINE

KERNEL_PACKAGE = "linux-image-amd64"
# The kernel modules of the graphics devices and of the input devices' event files.
MODULES = ["bochs", "virtio-gpu", "virtio_pci", "evdev"]
LIBRARY_FOLDER = "/usr/lib/x86_64-linux-gnu"
# What SDL's console driver and Mesa open at run time, beside what the program links.
LOADED_AT_RUN_TIME = [
    f"{LIBRARY_FOLDER}/libEGL.so.1",
    f"{LIBRARY_FOLDER}/libEGL_mesa.so.0",
    f"{LIBRARY_FOLDER}/libGLESv2.so.2",
    f"{LIBRARY_FOLDER}/libGL.so.1",
    f"{LIBRARY_FOLDER}/libOpenGL.so.0",
    f"{LIBRARY_FOLDER}/libudev.so.1",
    f"{LIBRARY_FOLDER}/dri/kms_swrast_dri.so",
]
DATA_FILES = ["/usr/share/glvnd/egl_vendor.d/50_mesa.json", "/usr/share/terminfo/l/linux",
              "/lib/terminfo/l/linux"]
# The display's mode, as a console at a laptop's screen might have it.
CONSOLE_MODE = (1280, 800)
VIDEO_GID = 44
INPUT_GID = 105
USER_UID = 1000
# A user outside the video group, who may not open the graphics device.
GUEST_UID = 1001
BOOT_TIMEOUT = 120

INIT = f"""#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
for module in $(cat /modules); do insmod /modules.d/$module 2>/dev/null; done
until [ -e /dev/dri/card0 ]; do sleep 0.1; done
# As udev sets them: the graphics device for the video group, the input devices for input.
chgrp video /dev/dri/card0 && chmod 660 /dev/dri/card0
chmod 666 /dev/ttyS0
for event in /dev/input/event*; do chgrp input $event && chmod 660 $event; done
stty -echo </dev/ttyS0
# Held open as a login shell there holds it: keys typed at a console nobody has open are lost.
exec 9<>/dev/tty1
echo READY
while true; do setsid sh </dev/ttyS0 >/dev/ttyS0 2>&1; done
"""

# Runs the program on the first console with its own session, as its user; then reports its
# exit status, and what a line typed at that console then reads.
START = """#!/bin/sh
user=$1; shift
cd /home/user
exec setsid -c su -s /bin/sh -c "TERM=linux HOME=/home/user /pentrail $*; echo ENDED \\$? >/dev/ttyS0; \
read -r line; echo TYPED \\$line >/dev/ttyS0" $user <>/dev/tty1 >&0 2>&0
"""

PASSWD = (f"root:x:0:0:root:/root:/bin/sh\nuser:x:{USER_UID}:{USER_UID}:user:/home/user:/bin/sh\n"
          f"guest:x:{GUEST_UID}:{GUEST_UID}:guest:/home/user:/bin/sh\n")
GROUP = (f"root:x:0:\nvideo:x:{VIDEO_GID}:user\ninput:x:{INPUT_GID}:\n"
         f"user:x:{USER_UID}:\nguest:x:{GUEST_UID}:\n")

# The monitor's names of the keys of a PC keyboard, for characters typed.
KEY_NAMES = {" ": "spc", "\n": "ret", "-": "minus", "=": "equal", ".": "dot", "/": "slash"}


def _run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


def _libraries_of(path):
    """The libraries that `path` loads, as ldd finds them."""
    found = set()
    for line in _run(["ldd", path]).stdout.splitlines():
        match = re.search(r"(/\S+) \(0x", line)
        if match:
            found.add(match.group(1))
    return found


def _kernel_tree(folder):
    """Debian's kernel package downloaded and unpacked into `folder`, once."""
    tree = os.path.join(folder, "kernel")
    if os.path.isdir(tree):
        return tree
    _run(["apt-get", "download", KERNEL_PACKAGE], cwd=folder)
    dependency = _run(["apt-cache", "depends", KERNEL_PACKAGE]).stdout
    image = re.search(r"Depends: (linux-image-\S+)", dependency).group(1)
    _run(["apt-get", "download", image], cwd=folder)
    package = next(name for name in os.listdir(folder) if name.startswith(image + "_"))
    _run(["dpkg-deb", "-x", os.path.join(folder, package), tree])
    version = os.listdir(os.path.join(tree, "lib", "modules"))[0]
    _run(["busybox", "depmod", "-b", tree, version])
    return tree


def _module_order(tree):
    """The module files to load, each after those it needs."""
    modules = os.path.join(tree, "lib", "modules")
    version = os.listdir(modules)[0]
    dependencies = {}
    with open(os.path.join(modules, version, "modules.dep")) as listing:
        for line in listing:
            module, _, needs = line.partition(":")
            dependencies[module] = needs.split()
    order = []

    def add(module):
        for needed in reversed(dependencies[module]):
            add(needed)
        if module not in order:
            order.append(module)

    for name in MODULES:
        add(next(m for m in dependencies if os.path.basename(m) == name + ".ko"))
    return [os.path.join(modules, version, module) for module in order]


class _Archive:
    """An initramfs: a cpio archive in the "newc" format that the kernel unpacks."""

    def __init__(self, path):
        self._file = open(path, "wb")
        self._inode = 1

    def _entry(self, name, mode, data=b""):
        header = "070701" + "".join(f"{field:08X}" for field in [
            self._inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0])
        self._inode += 1
        self._file.write(header.encode() + name.encode() + b"\0")
        self._file.write(b"\0" * (-(110 + len(name) + 1) % 4))
        self._file.write(data)
        self._file.write(b"\0" * (-len(data) % 4))

    def folder(self, name):
        self._entry(name, 0o040755)

    def file(self, name, data, mode=0o644):
        self._entry(name, 0o100000 | mode, data)

    def link(self, name, target):
        self._entry(name, 0o120777, target.encode())

    def close(self):
        self._entry("TRAILER!!!", 0)
        self._file.close()


def _read(path):
    with open(path, "rb") as file:
        return file.read()


def _folders_of(path):
    parts = path.strip("/").split("/")[:-1]
    return ["/".join(parts[:i + 1]) for i in range(len(parts))]


def make_initramfs(program, folder, kernel_folder):
    """The kernel, unpacked into `kernel_folder`, and the machine's whole file system in `folder`,
    with `program` as /pentrail: their paths."""
    tree = _kernel_tree(kernel_folder)
    libraries = set()
    for path in [program] + [path for path in LOADED_AT_RUN_TIME if os.path.exists(path)]:
        libraries |= _libraries_of(path) | {path}
    libraries.discard(program)
    modules = _module_order(tree)
    files = {"/init": (INIT.encode(), 0o755), "/start": (START.encode(), 0o755),
             "/bin/busybox": (_read("/bin/busybox"), 0o755),
             "/pentrail": (_read(program), 0o755),
             "/etc/passwd": (PASSWD.encode(), 0o644), "/etc/group": (GROUP.encode(), 0o644),
             "/modules": ("\n".join(os.path.basename(m) for m in modules).encode(), 0o644)}
    for module in modules:
        files["/modules.d/" + os.path.basename(module)] = (_read(module), 0o644)
    for library in libraries:
        real = os.path.realpath(library)
        name = "/usr" + library if not library.startswith("/usr/") else library
        files[name] = (_read(real), 0o755)
    for data in DATA_FILES:
        if os.path.exists(data):
            files["/usr" + data if not data.startswith("/usr/") else data] = (
                _read(data), 0o644)
    path = os.path.join(folder, "initramfs.cpio")
    archive = _Archive(path)
    folders = {"proc", "sys", "dev", "tmp", "home", "usr", "usr/bin", "root"}
    for name in files:
        folders.update(_folders_of(name))
    for name in sorted(folders):
        archive.folder(name)
    archive.folder("home/user")
    for link, target in [("lib", "usr/lib"), ("lib64", "usr/lib64"), ("sbin", "bin")]:
        archive.link(link, target)
    for name, (data, mode) in sorted(files.items()):
        archive.file(name.lstrip("/"), data, mode)
    archive.close()
    kernel = next(name for name in os.listdir(os.path.join(tree, "boot"))
                  if name.startswith("vmlinuz-"))
    return os.path.join(tree, "boot", kernel), path


class ConsoleMachine:
    """One booted virtual machine, with its graphics card `vga` (QEMU's -vga: std or virtio)."""

    def __init__(self, program, folder, kernel_folder, vga="std", mode=CONSOLE_MODE):
        self.folder = folder
        kernel, initramfs = make_initramfs(program, folder, kernel_folder)
        self._monitor_path = os.path.join(folder, "monitor")
        if os.path.exists(self._monitor_path):
            os.unlink(self._monitor_path)
        width, height = mode
        # The standard VGA with memory enough for the largest screens' modes.
        card = ["-vga", "none", "-device", "VGA,vgamem_mb=64"] if vga == "std" else ["-vga", vga]
        self._qemu = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", "tcg", "-m", "1536", "-smp", "1", *card,
             "-display", "none", "-no-reboot", "-kernel", kernel, "-initrd", initramfs,
             "-append", f"console=ttyS0 quiet video={width}x{height} fbcon=font:VGA8x16 "
             "vt.global_cursor_default=0",
             "-serial", "stdio", "-monitor", f"unix:{self._monitor_path},server=on,wait=off"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self._qemu.stdout.fileno(), False)
        self._serial = b""
        self.wait_for_serial("READY", BOOT_TIMEOUT)
        self._monitor = socket.socket(socket.AF_UNIX)
        self._monitor.connect(self._monitor_path)
        self._read_monitor()

    def close(self):
        self._qemu.kill()
        self._qemu.wait()
        self._monitor.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def _read_serial(self):
        data = self._qemu.stdout.read()
        if data:
            self._serial += data

    def wait_for_serial(self, pattern, timeout=DEADLINE):
        """What the serial port said after the last match and before the first match of
        `pattern`."""
        deadline = time.monotonic() + timeout
        expression = re.compile(pattern.encode())
        while True:
            self._read_serial()
            match = expression.search(self._serial)
            if match:
                before = self._serial[:match.start()]
                self._serial = self._serial[match.end():]
                return before.decode(errors="replace")
            if time.monotonic() > deadline or self._qemu.poll() is not None:
                raise AssertionError(f"the machine never said {pattern!r}: {self._serial!r}")
            time.sleep(0.05)

    def shell(self, command):
        """Runs `command` in the serial port's shell, and what it printed."""
        self._qemu.stdin.write(f"{command}; echo DO''NE\n".encode())
        self._qemu.stdin.flush()
        return self.wait_for_serial(r"DONE\r?\n")

    def start(self, user, arguments=""):
        """Starts the program on the first console as `user` (root or user)."""
        self._qemu.stdin.write(f"/start {user} {arguments} &\n".encode())
        self._qemu.stdin.flush()

    def _monitor_command(self, command):
        self._monitor.sendall(command.encode() + b"\n")
        return self._read_monitor()

    def _read_monitor(self):
        """What the monitor says up to its prompt."""
        answer = b""
        self._monitor.settimeout(DEADLINE)
        while not answer.endswith(b"(qemu) "):
            answer += self._monitor.recv(65536)
        return answer.decode(errors="replace")

    def send_key(self, name):
        """Presses and releases a key (the monitor's names: ctrl-alt-f2, ret, q)."""
        self._monitor_command(f"sendkey {name}")

    def type(self, text):
        for character in text:
            self.send_key(KEY_NAMES.get(character, character))

    def screen(self):
        """What the screen shows now."""
        with tempfile.TemporaryDirectory(dir=self.folder) as folder:
            path = os.path.join(folder, "screen.ppm")
            self._monitor_command(f"screendump {path}")
            with open(path, "rb") as dump:
                data = dump.read()
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        return Screen(int(match.group(1)), int(match.group(2)), data[match.end():])

    def console_text(self, number=1):
        """The characters on a virtual console's screen, row by row."""
        return self.shell(f"cat /dev/vcs{number}; echo")


class Screen:
    """A screen dump: its size and RGB pixels."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self._rgb = width, height, rgb

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return int.from_bytes(self._rgb[at:at + 3], "big")

    def is_span_of(self, colour, y, start, end):
        at = 3 * (y * self.width)
        return self._rgb[at + 3 * start:at + 3 * end] == colour.to_bytes(3, "big") * (end - start)

    def colours(self):
        """The colours it shows, each once."""
        return {int.from_bytes(self._rgb[at:at + 3], "big") for at in range(0, len(self._rgb), 3)}


def qemu_is_there():
    """Whether the machine can be made and started here."""
    return shutil.which("qemu-system-x86_64") is not None and shutil.which("busybox") is not None

"""The Debian package as make package builds it (CPack, into a temporary folder), checked with
Debian's own tools: its files and fields, its dependencies, lintian, and dpkg installing it into
a scratch root of its own and removing it without a trace."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import installation
from installation import output_of, tree

BUILD = os.environ["PENTRAIL_BUILD"]
PROGRAM = os.environ["PENTRAIL"]
DPKG_DATABASE = "var/lib/dpkg"


def field(package, name):
    return output_of(["dpkg-deb", "--field", package, name]).strip()


def package_names(relations):
    """The package names of a Depends field, without versions."""
    return {re.match(r"\s*([^\s(]+)", relation).group(1) for relation in relations.split(",")}


def needed_libraries(binary):
    dynamic = output_of(["readelf", "--dynamic", binary])
    return re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", dynamic)


def package_of_library(binary, library):
    """The installed package that holds `library` as the dynamic linker finds it for `binary`
    (ldd shows the dynamic linker itself, which the C++ runtime linked in names too, by its path
    alone)."""
    name = re.escape(library)
    path = re.search(rf"^\s*(?:{name} => )?(\S*/{name})\s", output_of(["ldd", binary]), re.M)
    # Where /lib is a link to /usr/lib, the packages may name either.
    for candidate in (path.group(1), "/usr" + path.group(1)):
        found = subprocess.run(
            ["dpkg-query", "--search", candidate], capture_output=True, text=True
        )
        if found.returncode == 0:
            return found.stdout.split(":")[0]
    raise AssertionError(f"no package holds {path.group(1)}")


def dpkg_in(root):
    """dpkg at work on the scratch root `root`: as root, or under fakeroot where this is no root."""
    dpkg = ["dpkg", f"--root={root}", "--log=/dev/null"]
    return dpkg if os.geteuid() == 0 else ["fakeroot", *dpkg, "--force-not-root"]


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="pentrail-package-")
        subprocess.run(
            ["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.scratch],
            check=True,
            stdout=subprocess.DEVNULL,
        )
        (cls.package,) = glob.glob(os.path.join(cls.scratch, "pentrail_*.deb"))
        cls.unpacked = os.path.join(cls.scratch, "unpacked")
        subprocess.run(["dpkg-deb", "--extract", cls.package, cls.unpacked], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def test_it_holds_the_installed_files_under_usr_owned_by_root(self):
        listing = output_of(["dpkg-deb", "--contents", self.package]).splitlines()
        entries = [line.split() for line in listing]
        files = {path[len("./"):] for mode, _, _, _, _, path in entries if not mode.startswith("d")}
        self.assertEqual(files, {"usr/" + name for name in installation.FILES})
        for mode, owner, _, _, _, path in entries:
            with self.subTest(path):
                self.assertEqual(owner, "root/root")
                is_program = path == "./usr/" + installation.PROGRAM
                expected = "-rwxr-xr-x" if is_program else "-rw-r--r--"
                self.assertEqual(mode, "drwxr-xr-x" if mode.startswith("d") else expected)

    def test_its_name_version_section_and_architecture(self):
        version = output_of([PROGRAM, "--version"]).split()[-1]
        architecture = output_of(["dpkg", "--print-architecture"]).strip()
        self.assertEqual(os.path.basename(self.package), f"pentrail_{version}_{architecture}.deb")
        self.assertEqual(field(self.package, "Package"), "pentrail")
        self.assertEqual(field(self.package, "Version"), version)
        self.assertEqual(field(self.package, "Architecture"), architecture)
        self.assertEqual(field(self.package, "Section"), "graphics")
        self.assertRegex(field(self.package, "Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")

    def test_it_depends_on_the_packages_of_the_libraries_that_the_program_links(self):
        program = os.path.join(self.unpacked, "usr", installation.PROGRAM)
        expected = {package_of_library(program, library) for library in needed_libraries(program)}
        self.assertEqual(package_names(field(self.package, "Depends")), expected)

    def test_its_program_is_stripped_and_runs(self):
        program = os.path.join(self.unpacked, "usr", installation.PROGRAM)
        self.assertNotIn(".debug_info", output_of(["readelf", "--sections", "--wide", program]))
        self.assertEqual(output_of([program, "--version"]), output_of([PROGRAM, "--version"]))

    def test_lintian_finds_no_error_and_no_warning(self):
        result = subprocess.run(
            ["lintian", "--fail-on", "error,warning", self.package], capture_output=True, text=True
        )
        self.assertEqual((result.returncode, result.stdout), (0, ""))

    def test_dpkg_installs_it_and_removes_it_without_a_trace(self):
        root = os.path.join(self.scratch, "a root")
        os.makedirs(os.path.join(root, DPKG_DATABASE, "info"))
        os.makedirs(os.path.join(root, DPKG_DATABASE, "updates"))
        open(os.path.join(root, DPKG_DATABASE, "status"), "w").close()
        dpkg = dpkg_in(root)
        # The scratch root has none of the libraries: only the package's own files are wanted.
        subprocess.run([*dpkg, "--force-depends", "--install", self.package], check=True,
                       capture_output=True)
        installed = {path for path in tree(root) if not path.startswith(DPKG_DATABASE)}
        self.assertTrue({"usr/" + name for name in installation.FILES} <= installed)

        subprocess.run([*dpkg, "--remove", "pentrail"], check=True, capture_output=True)
        left = {path for path in tree(root) if not path.startswith(DPKG_DATABASE)}
        self.assertEqual(left, {"var", "var/lib"})
        status = subprocess.run([*dpkg, "--status", "pentrail"], capture_output=True)
        self.assertNotEqual(status.returncode, 0)


if __name__ == "__main__":
    unittest.main()

"""The page's own server (scripts/serve-web, behind make run-web), asked as a browser and as an
attacker ask it: over one HTTP/1.1 connection, for files, compressed or not, for paths out of its
folder and malformed ones, and under another Host."""

import gzip
import http.client
import os
import socket
import tempfile
import unittest

import browser

INDEX = b"<!doctype html><title>index</title>\n"
SCRIPT = b"export const answer = 42;\n"
# The build's compressed copies of a file, as the server finds them beside it: their content is
# told apart from the file's by the test, not decoded by it (Python has no brotli).
MODULE = b"export const module = 1;\n"
MODULE_BROTLI = b"brotli copy of module.js"
MODULE_GZIP = gzip.compress(MODULE, mtime=0)


class PageServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.TemporaryDirectory(prefix="pentrail-serve-")
        cls.addClassCleanup(cls.top.cleanup)
        folder = os.path.join(cls.top.name, "page")
        os.makedirs(os.path.join(folder, "inner"))
        for name, content in [("index.html", INDEX), ("page.js", SCRIPT),
                              ("inner/index.html", INDEX), ("../secret.txt", b"secret\n")]:
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        for name, content in [("module.js", MODULE), ("module.js.br", MODULE_BROTLI),
                              ("module.js.gz", MODULE_GZIP), ("stale.js", SCRIPT),
                              ("stale.js.gz", gzip.compress(b"an older build\n"))]:
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        stale = os.path.join(folder, "stale.js")
        os.utime(stale, ns=(os.stat(stale).st_atime_ns, os.stat(stale + ".gz").st_mtime_ns + 1))
        os.symlink(os.path.join(cls.top.name, "secret.txt"), os.path.join(folder, "linked.js"))
        os.symlink(os.path.join(cls.top.name, "secret.txt"), os.path.join(folder, "page.js.br"))
        os.symlink(os.path.join(cls.top.name, "secret.txt"), os.path.join(folder, "out.txt"))
        os.symlink("/etc", os.path.join(folder, "etc"))
        os.symlink("page.js", os.path.join(folder, "alias.js"))
        os.mkfifo(os.path.join(folder, "fifo"))
        cls.server = browser.PageServer(folder)
        cls.addClassCleanup(cls.server.close)
        cls.port = int(cls.server.address.rsplit(":", 1)[1].rstrip("/"))

    def connection(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        self.addCleanup(connection.close)
        return connection

    def get(self, target, connection=None, headers=None):
        """The status, headers and body of a GET of `target`, sent as it is written, with
        `headers` alone where they are given."""
        connection = connection or self.connection()
        connection.putrequest("GET", target, skip_host=headers is not None,
                              skip_accept_encoding=headers is not None)
        for name, value in (headers or {}).items():
            connection.putheader(name, value)
        connection.endheaders()
        response = connection.getresponse()
        return response.status, response.headers, response.read()

    def test_files_come_over_one_kept_alive_http_1_1_connection_with_their_headers(self):
        connection = self.connection()
        sockets = []
        for target, content, kind in [("/", INDEX, "text/html"), ("/page.js", SCRIPT, "text/javascript"),
                                      ("/index.html?x=1", INDEX, "text/html"),
                                      ("/alias.js", SCRIPT, "text/javascript")]:
            with self.subTest(target):
                status, headers, body = self.get(target, connection)
                self.assertEqual((status, body), (200, content))
                sockets.append(connection.sock)
                self.assertEqual(headers["Content-Type"], kind)
                self.assertEqual(headers["Cache-Control"], "no-cache")
                self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
                self.assertNotEqual(headers.get("Connection"), "close")
        self.assertIsNotNone(sockets[0], "the connection stays open")
        self.assertTrue(all(sock is sockets[0] for sock in sockets), "one connection for all")

    def test_an_unchanged_file_asked_again_costs_no_bytes_and_a_changed_one_comes_whole(self):
        _, headers, _ = self.get("/page.js")
        asked_again = {"Host": f"127.0.0.1:{self.port}", "If-None-Match": headers["ETag"]}
        status, _, body = self.get("/page.js", headers=asked_again)
        self.assertEqual((status, body), (304, b""))
        # A rebuild within the same second as the first answer.
        path = os.path.join(self.top.name, "page", "page.js")
        os.utime(path, ns=(os.stat(path).st_atime_ns, os.stat(path).st_mtime_ns + 1))
        status, _, body = self.get("/page.js", headers=asked_again)
        self.assertEqual((status, body), (200, SCRIPT))

    def test_a_file_comes_in_the_smallest_encoding_of_its_copies_that_the_browser_takes(self):
        both = {"br": MODULE_BROTLI, "gzip": MODULE_GZIP, None: MODULE}
        for accepted, encoding in [
            ("gzip, deflate, br, zstd", "br"),
            ("gzip", "gzip"),
            ("br;q=0, gzip;q=0.5", "gzip"),
            ("*", "br"),
            ("*;q=0.1, br;q=0", "gzip"),
            ("identity", None),
            ("gzip;q=0, br;q=0", None),
            ("br;q=2, gzip;q=x", None),
            (None, None),
        ]:
            with self.subTest(accepted):
                headers = {"Host": f"127.0.0.1:{self.port}"}
                if accepted is not None:
                    headers["Accept-Encoding"] = accepted
                status, answer, body = self.get("/module.js", headers=headers)
                self.assertEqual((status, body), (200, both[encoding]))
                self.assertEqual(answer.get("Content-Encoding"), encoding)
                self.assertEqual(answer["Content-Type"], "text/javascript")
                self.assertEqual(answer["Vary"], "Accept-Encoding", "caches keep each apart")
                self.assertEqual(answer["Cache-Control"], "no-cache")
                again = {**headers, "If-None-Match": answer["ETag"]}
                self.assertEqual(self.get("/module.js", headers=again)[:3:2], (304, b""))
        tags = {self.get("/module.js", headers={"Host": f"127.0.0.1:{self.port}",
                                                "Accept-Encoding": accepted})[1]["ETag"]
                for accepted in ("br", "gzip", "identity")}
        self.assertEqual(len(tags), 3, "each encoding is an answer of its own")

    def test_a_copy_older_than_its_file_or_a_link_is_not_sent_in_its_stead(self):
        takes_all = {"Host": f"127.0.0.1:{self.port}", "Accept-Encoding": "gzip, br"}
        for target, content in [("/stale.js", SCRIPT), ("/page.js", SCRIPT)]:
            with self.subTest(target):
                status, headers, body = self.get(target, headers=takes_all)
                self.assertEqual((status, body), (200, content))
                self.assertIsNone(headers.get("Content-Encoding"))
        self.assertNotIn("Vary", self.get("/index.html", headers=takes_all)[1], "no copies")

    def test_nothing_outside_the_folder_nor_other_than_a_regular_file_is_served(self):
        for name, target in [
            ("a symlink to a file outside", "/out.txt"),
            ("a symlink to a file outside, as a script", "/linked.js"),
            ("a symlink to a folder outside", "/etc/hostname"),
            ("a parent folder", "/../secret.txt"),
            ("an encoded parent folder", "/%2e%2e/secret.txt"),
            ("an encoded slash", "/..%2fsecret.txt"),
            ("a folder without its index", "/inner"),
            ("a folder's listing", "/etc/"),
            ("a named pipe", "/fifo"),
            ("a missing file", "/missing.js"),
        ]:
            with self.subTest(name):
                status, _, body = self.get(target)
                self.assertEqual(status, 404)
                self.assertNotIn(b"secret", body)

    def test_malformed_paths_get_400_and_the_server_goes_on(self):
        for name, target in [("a NUL", "/%00"), ("a NUL inside", "/page.js%00.html"),
                             ("bytes that are no UTF-8", "/%ff%fe"), ("a backslash", "/..%5csecret.txt"),
                             ("no leading slash", "page.js")]:
            with self.subTest(name):
                status, headers, _ = self.get(target)
                self.assertEqual(status, 400)
                self.assertGreater(int(headers["Content-Length"]), 0, "an answer, not a reset")
        self.assertEqual(self.get("/page.js")[0], 200)

    def test_only_its_own_address_is_a_host_it_answers(self):
        for host, expected in [(f"127.0.0.1:{self.port}", 200), (f"localhost:{self.port}", 200),
                               (f"attacker.example:{self.port}", 421), ("127.0.0.1", 421),
                               (f"127.0.0.1:{self.port + 1}", 421)]:
            with self.subTest(host):
                self.assertEqual(self.get("/", headers={"Host": host})[0], expected)
        with self.subTest("no Host"):
            self.assertEqual(self.get("/", headers={})[0], 421)

    def test_a_request_line_that_is_no_http_gets_an_answer(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as connection:
            connection.sendall(b"\x00\x01 / garbage\r\n\r\n")
            self.assertRegex(connection.recv(1024), rb"\AHTTP/1\.[01] 400 ")
        self.assertEqual(self.get("/")[0], 200)


if __name__ == "__main__":
    unittest.main()

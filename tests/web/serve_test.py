#!/usr/bin/env python3
"""The page's server as a hostile or clumsy client meets it, over raw
sockets: malformed requests, requests that never end, crowds of idle
connections, names of other sites, folders, links and paths that lead out
of the folder, and ports it cannot have. Each test has a server and a
folder of its own.
Usage: serve_test.py DROWSMERE ASSETS_DIR  (the arguments are not needed)"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import ROOT, SERVE, PageServer  # noqa: E402

# "Eventually", for the server's own few seconds of patience with a request
# that does not finish: a bound for the test, not a speed to meet.
PATIENCE_BOUND = 10
SECURITY_HEADERS = {
    "x-content-type-options": "nosniff",
    "x-frame-options": "DENY",
    "referrer-policy": "no-referrer",
    "cross-origin-opener-policy": "same-origin",
}
EVERY_BYTE = bytes(range(256)) * 8
SECRET = b"the secret outside the site"


def exchange(port, data, bound=PATIENCE_BOUND):
    """What the server sends back to `data` until it closes the connection."""
    with socket.create_connection(("127.0.0.1", port), timeout=bound) as connection:
        connection.sendall(data)
        return read_to_end(connection)


def read_to_end(connection):
    received = b""
    while True:
        try:
            chunk = connection.recv(65536)
        except ConnectionResetError:
            return received
        if not chunk:
            return received
        received += chunk


def parse(raw):
    """(status, headers by lower-case name, body) of an HTTP response."""
    head, _, body = raw.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    found = re.fullmatch(r"HTTP/1\.[01] (\d{3}) .*", lines[0])
    if not found:
        return None, {}, raw
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(found.group(1)), headers, body


def request(path, port, method="GET", host=None, extra=""):
    host = f"127.0.0.1:{port}" if host is None else host
    return f"{method} {path} HTTP/1.1\r\nHost: {host}\r\n{extra}\r\n".encode("latin-1")


def meta_policy(page):
    """The page's <meta> Content-Security-Policy, directive name -> its sources."""
    with open(os.path.join(ROOT, "src", "web", "page", page), encoding="utf-8") as html:
        found = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', html.read())
    return policy_directives(found.group(1))


def policy_directives(policy):
    directives = {}
    for directive in policy.split(";"):
        words = directive.split()
        if words:
            directives[words[0].lower()] = words[1:]
    return directives


class SiteTest(unittest.TestCase):
    """A folder of its own: an index, files of the kinds the page has, a
    folder without an index and one with, links and a FIFO; beside it, a
    file and a folder that must stay out of reach."""

    def setUp(self):
        os.environ.pop("DISPLAY", None)
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.work = tempfile.mkdtemp(prefix="serve-test-")
        self.addCleanup(shutil.rmtree, self.work)
        self.site = os.path.join(self.work, "site")
        self.index = b"<!DOCTYPE html><title>index</title>\n"
        self.files = {"index.html": self.index, "every.bin": EVERY_BYTE, "page.js": b"let shown = 1;\n",
                      "page.css": b"body { margin: 0 }\n", "drowsmere.wasm": b"\0asm\1\0\0\0",
                      "sub/inside.txt": b"listed?\n", "withindex/index.html": b"<title>the folder's own</title>\n"}
        for name, content in self.files.items():
            self.write(os.path.join(self.site, name), content)
        self.write(os.path.join(self.work, "secret.txt"), SECRET)
        self.write(os.path.join(self.work, "outside", "secret.txt"), SECRET)
        os.symlink(os.path.join(self.work, "secret.txt"), os.path.join(self.site, "out.txt"))
        os.symlink(os.path.join(self.work, "outside"), os.path.join(self.site, "outdir"))
        os.mkfifo(os.path.join(self.site, "fifo.txt"))
        self.errors = open(os.path.join(self.work, "stderr"), "w+")
        self.addCleanup(self.errors.close)

    @staticmethod
    def write(path, content):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)

    def start(self, arguments=()):
        server = PageServer(self.site, arguments, stderr=self.errors)
        self.addCleanup(server.close)
        return server

    def stderr_text(self):
        self.errors.seek(0)
        return self.errors.read()

    def get(self, server, path, **options):
        return parse(exchange(server.port, request(path, server.port, **options)))


class Files(SiteTest):
    def test_a_file_is_served_byte_for_byte(self):
        server = self.start()
        for path, name in (("/every.bin", "every.bin"), ("/", "index.html"), ("/index.html", "index.html"),
                           ("/withindex/", "withindex/index.html"), ("/every.bin?fresh=1", "every.bin")):
            with self.subTest(path=path):
                status, headers, body = self.get(server, path)
                self.assertEqual(status, 200)
                self.assertEqual(body, self.files[name])
                self.assertEqual(headers.get("content-length"), str(len(self.files[name])))

    def test_head_gives_the_length_without_the_body(self):
        server = self.start()
        status, headers, body = self.get(server, "/every.bin", method="HEAD")
        self.assertEqual((status, headers.get("content-length"), body), (200, str(len(EVERY_BYTE)), b""))

    def test_each_kind_says_what_it_is(self):
        # With nosniff a browser runs a script or style sheet only of its
        # own type, and compiles WebAssembly as it arrives only as such.
        server = self.start()
        for path, kind in (("/index.html", "text/html"), ("/page.js", "text/javascript"),
                           ("/page.css", "text/css"), ("/drowsmere.wasm", "application/wasm")):
            with self.subTest(path=path):
                status, headers, _ = self.get(server, path)
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("content-type", "").split(";")[0], kind)

    def test_the_start_lines_name_the_port_asked_for(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        server = self.start(["--port", str(port)])
        rest = [server.process.stdout.readline() for _ in range(2)]
        self.assertEqual([server.first_line, *rest],
                         [f"The show: http://127.0.0.1:{port}/\n", f"The toolkit tour: http://127.0.0.1:{port}/tour.html\n",
                          "(Ctrl+C stops the server)\n"])
        self.assertEqual(self.get(server, "/")[0], 200)


class Headers(SiteTest):
    def test_every_answer_carries_the_security_headers(self):
        server = self.start()
        answers = {200: request("/", server.port), 301: request("/withindex", server.port),
                   400: request("/%00", server.port), 403: request("/sub/", server.port),
                   404: request("/nothing-here", server.port), 421: request("/", server.port, host="elsewhere.example"),
                   501: request("/", server.port, method="POST", extra="Content-Length: 0\r\n")}
        page_policies = [meta_policy("index.html"), meta_policy("tour.html")]
        for expected, raw in answers.items():
            with self.subTest(status=expected):
                status, headers, _ = parse(exchange(server.port, raw))
                self.assertEqual(status, expected)
                for name, value in SECURITY_HEADERS.items():
                    self.assertEqual(headers.get(name), value, name)
                policy = policy_directives(headers.get("content-security-policy", ""))
                self.assertEqual(policy.get("frame-ancestors"), ["'none'"])
                # At least as strict as the page's own: every directive the
                # page names is in the header with no source beyond the page's.
                for page_policy in page_policies:
                    for directive, sources in page_policy.items():
                        self.assertIn(directive, policy)
                        self.assertLessEqual(set(policy[directive]), set(sources), directive)


class BadRequests(SiteTest):
    def test_malformed_requests_get_400_and_leave_the_terminal_alone(self):
        server = self.start()
        port = server.port
        host = f"Host: 127.0.0.1:{port}\r\n"
        cases = {
            "a NUL byte": f"GET /%00 HTTP/1.1\r\n{host}\r\n",
            "a NUL byte inside a name": f"GET /index.html%00.png HTTP/1.1\r\n{host}\r\n",
            "a line feed": f"GET /a%0ab HTTP/1.1\r\n{host}\r\n",
            "a terminal escape": f"GET /%1b]0;owned%07 HTTP/1.1\r\n{host}\r\n",
            "a raw control byte": f"GET /\x01 HTTP/1.1\r\n{host}\r\n",
            "a truncated escape": f"GET /%4 HTTP/1.1\r\n{host}\r\n",
            "an escape of no hex digits": f"GET /%zz HTTP/1.1\r\n{host}\r\n",
            "bytes that are no UTF-8": f"GET /%ff%fe HTTP/1.1\r\n{host}\r\n",
            "an absurdly long path": f"GET /{'a' * 40000} HTTP/1.1\r\n{host}\r\n",
            "an absurdly long header": f"GET / HTTP/1.1\r\n{host}X-Long: {'b' * 40000}\r\n\r\n",
            "too many headers": f"GET / HTTP/1.1\r\n{host}" + "".join(f"X-{n}: {n}\r\n" for n in range(500)) + "\r\n",
            "no version": f"GET /\r\n{host}\r\n",
            "an unknown version": f"GET / HTTP/7.3\r\n{host}\r\n",
            "two spaces": f"GET  / HTTP/1.1\r\n{host}\r\n",
            "garbage": "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n",
            "a path not from the root": f"GET index.html HTTP/1.1\r\n{host}\r\n",
            "a header without a colon": f"GET / HTTP/1.1\r\n{host}Just words\r\n\r\n",
            "a space before the colon": f"GET / HTTP/1.1\r\nHost : 127.0.0.1:{port}\r\n\r\n",
            "a folded header": f"GET / HTTP/1.1\r\n{host}X-A: 1\r\n  folded\r\n\r\n",
            "a NUL in a header": f"GET / HTTP/1.1\r\n{host}X-A: 1\x002\r\n\r\n",
            "a bare carriage return": f"GET / HTTP/1.1\r\n{host}X-A: 1\r2\r\n\r\n",
            "no Host": "GET / HTTP/1.1\r\n\r\n",
            "two Hosts": f"GET / HTTP/1.1\r\n{host}{host}\r\n",
        }
        for what, raw in cases.items():
            with self.subTest(what):
                self.assertEqual(parse(exchange(port, raw.encode("latin-1")))[0], 400)
        self.assertEqual(self.get(server, "/")[0], 200, "the server answers after them all")
        server.close()
        self.assertEqual(self.stderr_text(), "")
        self.assertEqual(server.later_output, "The toolkit tour: " + server.address + "tour.html\n(Ctrl+C stops the server)\n")

    def test_methods_beyond_get_and_head_are_not_implemented(self):
        server = self.start()
        for method in ("POST", "PUT", "DELETE", "OPTIONS"):
            with self.subTest(method=method):
                raw = request("/index.html", server.port, method=method, extra="Content-Length: 5\r\n") + b"hello"
                self.assertEqual(parse(exchange(server.port, raw))[0], 501)
        self.assertEqual(os.listdir(self.site).count("index.html"), 1)
        self.assertEqual(self.get(server, "/")[2], self.index)

    def test_ctrl_c_ends_it_quietly(self):
        server = self.start()
        self.assertEqual(self.get(server, "/")[0], 200)
        server.process.send_signal(signal.SIGINT)
        self.assertEqual(server.process.wait(timeout=PATIENCE_BOUND), 0)
        self.assertEqual(self.stderr_text(), "")


class Patience(SiteTest):
    def assert_closed_unanswered(self, connection, send_more=None):
        """The server closes `connection` within the bound without an answer;
        `send_more` trickles bytes meanwhile."""
        end = time.monotonic() + PATIENCE_BOUND
        received = b""
        connection.settimeout(0.5)
        while time.monotonic() < end:
            try:
                if send_more:
                    send_more(connection)
                chunk = connection.recv(65536)
            except socket.timeout:
                continue
            except (ConnectionResetError, BrokenPipeError):
                break
            if not chunk:
                break
            received += chunk
        else:
            self.fail(f"the connection was still open after {PATIENCE_BOUND} s")
        self.assertNotIn(b"200 OK", received)

    def test_a_half_sent_request_is_closed(self):
        server = self.start()
        with socket.create_connection(("127.0.0.1", server.port)) as connection:
            connection.sendall(f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n".encode())
            self.assert_closed_unanswered(connection)

    def test_a_request_trickling_in_is_closed(self):
        # A byte now and then must not restart the server's patience.
        server = self.start()
        with socket.create_connection(("127.0.0.1", server.port)) as connection:
            connection.sendall(b"GET / HTTP/1.1\r\nX-Slow: ")
            self.assert_closed_unanswered(connection, lambda c: c.sendall(b"z"))

    def test_idle_connections_do_not_stop_a_request(self):
        server = self.start()
        idle = []
        self.addCleanup(lambda: [connection.close() for connection in idle])
        crowd = 400
        for number in range(crowd):
            connection = socket.create_connection(("127.0.0.1", server.port), timeout=PATIENCE_BOUND)
            if number % 2:
                connection.sendall(b"GET / HTTP/1.1\r\n")
            idle.append(connection)
        status, _, body = self.get(server, "/")
        self.assertEqual((status, body), (200, self.index))
        # Neither a thread nor a descriptor for each of them.
        with open(f"/proc/{server.process.pid}/status") as status_file:
            threads = int(re.search(r"^Threads:\s+(\d+)", status_file.read(), re.M).group(1))
        descriptors = len(os.listdir(f"/proc/{server.process.pid}/fd"))
        self.assertLess(threads, crowd // 2)
        self.assertLess(descriptors, crowd // 2)
        self.assertEqual(self.stderr_text(), "")


class Hosts(SiteTest):
    def test_only_this_machine_by_its_own_names_and_port(self):
        server = self.start()
        port = server.port
        for host in (f"127.0.0.1:{port}", f"localhost:{port}", f"LocalHost:{port}"):
            with self.subTest(host=host):
                self.assertEqual(self.get(server, "/", host=host)[:3:2], (200, self.index))
        for host in ("elsewhere.example", f"elsewhere.example:{port}", f"127.0.0.1:{port + 1}", "127.0.0.1",
                     "localhost", f"127.0.0.1:{port}.elsewhere.example", f"localhost.:{port}", "", f"[::1]:{port}"):
            with self.subTest(host=host):
                status, _, body = self.get(server, "/", host=host)
                self.assertIn(status, (400, 421))
                self.assertNotIn(self.index, body)


class Reach(SiteTest):
    def test_folders_are_never_listed(self):
        server = self.start()
        for path in ("/sub/", "/sub", "/sub/?C=M;O=A"):
            with self.subTest(path=path):
                status, _, body = self.get(server, path)
                self.assertIn(status, (403, 404))
                self.assertNotIn(b"inside.txt", body)
        self.assertEqual(self.get(server, "/sub/inside.txt")[2], self.files["sub/inside.txt"])

    def test_a_folder_with_an_index_is_reached_at_its_slash(self):
        server = self.start()
        status, headers, _ = self.get(server, "/withindex")
        self.assertEqual((status, headers.get("location")), (301, "/withindex/"))
        # Never a redirection to another site through a doubled slash.
        status, headers, _ = self.get(server, "//withindex")
        self.assertEqual((status, headers.get("location")), (301, "/withindex/"))

    def test_nothing_outside_the_folder_is_served(self):
        server = self.start()
        for path in ("/out.txt", "/outdir/secret.txt", "/outdir/", "/../secret.txt", "/%2e%2e/secret.txt",
                     "/sub/..%2f..%2fsecret.txt", "/%2e%2e%2fsecret.txt", "/sub/../../secret.txt",
                     "/outdir%2fsecret.txt", "/./../outside/secret.txt"):
            with self.subTest(path=path):
                status, _, body = self.get(server, path)
                self.assertIn(status, (400, 403, 404))
                self.assertNotIn(SECRET, body)

    def test_a_fifo_is_refused_without_waiting_for_a_writer(self):
        server = self.start()
        self.assertIn(self.get(server, "/fifo.txt")[0], (403, 404))
        self.assertEqual(self.get(server, "/")[0], 200)

    def test_a_file_name_with_a_trailing_slash_is_not_the_file(self):
        server = self.start()
        self.assertEqual(self.get(server, "/every.bin/")[0], 404)


class Ports(SiteTest):
    def run_server(self, arguments, folder=None):
        return subprocess.run([sys.executable, SERVE, folder or self.site, *arguments], capture_output=True,
                              text=True, stdin=subprocess.DEVNULL, timeout=PATIENCE_BOUND)

    def assert_one_line(self, run, status):
        self.assertEqual(run.returncode, status, run.stderr)
        self.assertEqual(run.stdout, "")
        self.assertRegex(run.stderr, r"\Aserve\.py: [^\n]+\n\Z")

    def test_a_taken_port_is_one_line_and_status_3(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            run = self.run_server(["--port", str(port)])
        self.assert_one_line(run, 3)
        self.assertIn(f"port {port}", run.stderr)

    def test_a_bad_port_is_one_line_and_status_2(self):
        for arguments in (["--port", "abc"], ["--port", "65536"], ["--port", "-1"], ["--port", ""], ["--port"],
                          ["--port=8o"], ["--port", "\u0663"], ["--port", "1e3"], ["--port", " 80"]):
            with self.subTest(arguments=arguments):
                self.assert_one_line(self.run_server(arguments), 2)

    def test_a_missing_folder_is_one_line_and_status_2(self):
        self.assert_one_line(self.run_server([], folder=os.path.join(self.work, "nowhere")), 2)


class Play(SiteTest):
    """./play --web with its building replaced by a stand-in folder, so that
    only its options and the server it starts are exercised."""

    def play_copy(self):
        root = os.path.join(self.work, "root")
        for name in ("play", os.path.join("src", "web", "serve.py")):
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(root, name))
        self.marker = os.path.join(self.work, "deps-ran")
        stand_ins = {"deps.sh": f"#!/bin/sh\ntouch '{self.marker}'\n",
                     "build_web.sh": "#!/bin/sh\nmkdir -p \"$1/site\" && echo '<title>built</title>' >\"$1/site/index.html\"\n"}
        for name, text in stand_ins.items():
            path = os.path.join(root, "scripts", name)
            self.write(path, text.encode())
            os.chmod(path, 0o755)
        return os.path.join(root, "play")

    def test_bad_options_stop_before_the_build(self):
        play = self.play_copy()
        for arguments in (["--port", "abc"], ["--port"], ["--port=70000"], ["--fullscreen"], ["--port", "80", "x"]):
            with self.subTest(arguments=arguments):
                run = subprocess.run([play, "--web", *arguments], capture_output=True, text=True,
                                     stdin=subprocess.DEVNULL, timeout=PATIENCE_BOUND)
                self.assertEqual(run.returncode, 2)
                self.assertRegex(run.stderr, r"\Aplay: [^\n]+\n\Z")
                self.assertFalse(os.path.exists(self.marker), "the build was started")

    def test_the_port_reaches_the_server(self):
        play = self.play_copy()
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        for form in (["--port", str(port)], [f"--port={port}"]):
            with self.subTest(form=form):
                process = subprocess.Popen([play, "--web", *form], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                           stdin=subprocess.DEVNULL, text=True)
                try:
                    self.assertEqual(process.stdout.readline(), f"The show: http://127.0.0.1:{port}/\n")
                    self.assertEqual(parse(exchange(port, request("/", port)))[2], b"<title>built</title>\n")
                finally:
                    process.terminate()
                    process.wait(timeout=PATIENCE_BOUND)
                    process.stdout.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

#!/usr/bin/env python3
"""Serves the web page's folder to this machine only (127.0.0.1), on a free
port unless one is given, and prints the address to open.
Usage: serve.py FOLDER [--port N]   (N from 1 to 65535; 0 or none: a free one)

Only what is inside FOLDER is served, to GET and HEAD, and only to a browser
that asked for 127.0.0.1 or localhost with this port: a web page elsewhere
that points its own name at this machine is turned away. Folders are never
listed. A request that is not well-formed HTTP gets 400 and nothing else;
what a client sends never reaches the terminal."""
import asyncio
import email.utils
import errno
import logging
import mimetypes
import os
import re
import stat
import sys
import urllib.parse

NAME = "serve.py"

# The request line and every header must have arrived this long after the
# connection opened, however slowly they trickle in.
HEAD_SECONDS = 5
HEAD_BYTES = 16 * 1024
MOST_HEADERS = 64
# A browser opens a handful of connections to one server; this many at once
# is far beyond any page's need and far below the descriptors a process has.
MOST_CONNECTIONS = 128
# A response the client stops taking is dropped after this long without
# progress, and any response after the whole of RESPONSE_SECONDS.
STALL_SECONDS = 15
RESPONSE_SECONDS = 120
CHUNK_BYTES = 64 * 1024
# After the answer, what the client still sends (a body we do not want) is
# read and dropped for a moment, so that closing does not reset the
# connection before the client has read the answer.
LINGER_SECONDS = 2
LINGER_BYTES = 256 * 1024

# The page's own <meta> policy, and on top of it what only a header can say:
# no other site may frame the page.
CONTENT_SECURITY_POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' blob: data:; "
                           "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
                           "frame-ancestors 'none'")
HEADERS_OF_EVERY_RESPONSE = (
    ("Content-Security-Policy", CONTENT_SECURITY_POLICY),
    ("X-Content-Type-Options", "nosniff"),
    ("X-Frame-Options", "DENY"),
    ("Referrer-Policy", "no-referrer"),
    ("Cross-Origin-Opener-Policy", "same-origin"),
    ("Cross-Origin-Resource-Policy", "same-origin"),
    # A rebuilt page is seen at the next load.
    ("Cache-Control", "no-cache"),
    # One request per connection: nothing idles between requests.
    ("Connection", "close"),
)

# Browsers compile WebAssembly as it arrives only when it says what it is,
# and with nosniff a script or style sheet of another type is not run.
CONTENT_TYPES = {".html": "text/html", ".css": "text/css", ".js": "text/javascript", ".wasm": "application/wasm",
                 ".dat": "application/octet-stream", ".pcx": "image/x-pcx", ".png": "image/png",
                 ".json": "application/json", ".txt": "text/plain", ".svg": "image/svg+xml"}

REASONS = {200: "OK", 301: "Moved Permanently", 304: "Not Modified", 400: "Bad Request", 403: "Forbidden",
           404: "Not Found", 421: "Misdirected Request", 500: "Internal Server Error", 501: "Not Implemented"}

TOKEN = rb"[!#$%&'*+\-.^_`|~0-9A-Za-z]+"
REQUEST_LINE = re.compile(rb"(" + TOKEN + rb") ([!-~]+) HTTP/1\.[01]")
HEADER_LINE = re.compile(rb"(" + TOKEN + rb"):[ \t]*(.*?)[ \t]*")
# Bytes no header value may hold: every control byte but the tab.
BAD_IN_VALUE = re.compile(rb"[\x00-\x08\x0a-\x1f\x7f]")
BAD_PERCENT = re.compile(rb"%(?![0-9A-Fa-f]{2})")
CONTROL = re.compile("[\x00-\x1f\x7f-\x9f]")


class BadRequest(Exception):
    pass


class Request:
    def __init__(self, method, target, headers):
        self.method, self.target, self.headers = method, target, headers


def head_end(data):
    """Where the head in `data` ends (after its empty line), or None."""
    ends = [found + len(mark) for mark in (b"\r\n\r\n", b"\n\n") if (found := data.find(mark)) >= 0]
    return min(ends) if ends else None


def parse_head(head):
    """The request in `head` (its request line and headers, ended by an
    empty line), or BadRequest for anything but well-formed HTTP/1.x."""
    lines = [line[:-1] if line.endswith(b"\r") else line for line in head.split(b"\n")]
    while lines and not lines[-1]:
        lines.pop()
    if len(head) > HEAD_BYTES or not lines or len(lines) > MOST_HEADERS + 1 or any(b"\r" in line for line in lines):
        raise BadRequest
    request_line = REQUEST_LINE.fullmatch(lines[0])
    if not request_line:
        raise BadRequest
    headers = {}
    for line in lines[1:]:
        # A line that starts with a space would continue the previous one:
        # a form HTTP has retired, and a way to smuggle a header past a proxy.
        header = HEADER_LINE.fullmatch(line)
        if not header or BAD_IN_VALUE.search(header.group(2)):
            raise BadRequest
        headers.setdefault(header.group(1).lower(), []).append(header.group(2))
    if len(headers.get(b"host", ())) != 1:
        raise BadRequest
    return Request(request_line.group(1), request_line.group(2), headers)


class Answer:
    """A response: its status, headers, and a body of bytes or an open file."""

    def __init__(self, status, headers=(), body=b"", file=None, size=None):
        self.status, self.headers, self.body, self.file = status, list(headers), body, file
        self.size = len(body) if size is None else size
        self.head_only = False

    @classmethod
    def error(cls, status):
        return cls(status, [("Content-Type", "text/plain")], f"{status} {REASONS[status]}\n".encode())

    def head(self):
        lines = [f"HTTP/1.1 {self.status} {REASONS[self.status]}",
                 f"Date: {email.utils.formatdate(usegmt=True)}", *(f"{k}: {v}" for k, v in self.headers),
                 *(f"{k}: {v}" for k, v in HEADERS_OF_EVERY_RESPONSE)]
        if self.status != 304:
            lines.append(f"Content-Length: {self.size}")
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def close(self):
        if self.file is not None:
            self.file.close()
            self.file = None


class Site:
    """What a request for a path of the folder is answered with."""

    def __init__(self, folder, port):
        self.root = os.path.realpath(folder)
        hosts = {f"127.0.0.1:{port}", f"localhost:{port}"}
        if port == 80:
            # The one port a browser leaves out of the Host header.
            hosts |= {"127.0.0.1", "localhost"}
        self.hosts = {host.encode() for host in hosts}

    def answer(self, head):
        try:
            request = parse_head(head)
        except BadRequest:
            return Answer.error(400)
        if request.method not in (b"GET", b"HEAD"):
            answer = Answer.error(501)
        elif request.headers[b"host"][0].lower() not in self.hosts:
            answer = Answer.error(421)
        else:
            answer = self.file_answer(request)
        answer.head_only = request.method == b"HEAD"
        return answer

    def inside(self, real):
        return real == self.root or real.startswith(os.path.join(self.root, ""))

    def file_answer(self, request):
        path, _, query = request.target.partition(b"?")
        if not path.startswith(b"/") or b"#" in request.target or BAD_PERCENT.search(path):
            return Answer.error(400)
        try:
            text = urllib.parse.unquote_to_bytes(path).decode("utf-8")
        except UnicodeDecodeError:
            return Answer.error(400)
        if CONTROL.search(text):
            return Answer.error(400)
        parts = [part for part in text.split("/") if part not in ("", ".")]
        if ".." in parts:
            return Answer.error(400)
        real = os.path.realpath(os.path.join(self.root, *parts))
        if not self.inside(real):
            return Answer.error(403)
        try:
            found = os.stat(real)
        except OSError:
            return Answer.error(404)
        if stat.S_ISDIR(found.st_mode):
            index = os.path.realpath(os.path.join(real, "index.html"))
            if not self.inside(index) or not os.path.isfile(index):
                return Answer.error(403)
            if not text.endswith("/"):
                # The page's own links are relative to the folder. Made of
                # the parts alone, so that "//elsewhere" cannot lead off site.
                location = "/" + "".join(urllib.parse.quote(part, safe="") + "/" for part in parts)
                if query:
                    location += "?" + query.decode("ascii")
                return Answer(301, [("Location", location)])
            real = index
        elif text.endswith("/"):
            return Answer.error(404)
        return self.open_file(real, request)

    def open_file(self, real, request):
        try:
            # Not following a link swapped in since the path was resolved,
            # and not waiting for a writer should it be a FIFO by now.
            descriptor = os.open(real, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
        except FileNotFoundError:
            return Answer.error(404)
        except OSError:
            return Answer.error(403)
        file = os.fdopen(descriptor, "rb")
        found = os.fstat(descriptor)
        if not stat.S_ISREG(found.st_mode):
            file.close()
            return Answer.error(403)
        modified = email.utils.formatdate(int(found.st_mtime), usegmt=True)
        headers = [("Last-Modified", modified)]
        if not_modified_since(request, int(found.st_mtime)):
            file.close()
            return Answer(304, headers)
        extension = os.path.splitext(real)[1].lower()
        kind = CONTENT_TYPES.get(extension) or mimetypes.guess_type(real)[0] or "application/octet-stream"
        return Answer(200, [("Content-Type", kind), *headers], file=file, size=found.st_size)


def not_modified_since(request, modified):
    since = request.headers.get(b"if-modified-since")
    if not since or b"if-none-match" in request.headers:
        return False
    try:
        date = email.utils.parsedate_to_datetime(since[0].decode("latin-1"))
    except (TypeError, ValueError, IndexError):
        return False
    return date.tzinfo is not None and modified <= date.timestamp()


class Connections:
    """The connections open at once, at most MOST_CONNECTIONS. At the bound,
    a new one takes the place of the oldest that still has not sent its
    request (the likeliest to be idle on purpose); if every one is being
    answered, the new one is closed at once."""

    def __init__(self):
        self.open = {}  # writer -> still reading its request; oldest first

    def admit(self, writer):
        if len(self.open) >= MOST_CONNECTIONS:
            waiting = next((other for other, reading in self.open.items() if reading), None)
            if waiting is None:
                return False
            del self.open[waiting]
            waiting.transport.abort()
        self.open[writer] = True
        return True

    def answering(self, writer):
        if writer in self.open:
            self.open[writer] = False

    def leave(self, writer):
        self.open.pop(writer, None)


async def read_head(reader):
    """The request's head, or what came of it before the client stopped
    sending; it may be too long (parse_head refuses it then)."""
    data = b""
    while True:
        # Empty lines before a request are tolerated, as HTTP asks.
        data = data.lstrip(b"\r\n")
        end = head_end(data)
        if end is not None:
            return data[:end]
        if len(data) > HEAD_BYTES:
            return data
        chunk = await reader.read(4096)
        if not chunk:
            return data
        data += chunk


async def send(writer, answer):
    writer.write(answer.head())
    if not answer.head_only:
        writer.write(answer.body)
        while answer.file is not None:
            await asyncio.wait_for(writer.drain(), STALL_SECONDS)
            chunk = answer.file.read(CHUNK_BYTES)
            if not chunk:
                break
            writer.write(chunk)
    await asyncio.wait_for(writer.drain(), STALL_SECONDS)


async def linger(reader, writer):
    if writer.can_write_eof():
        writer.write_eof()
    dropped = 0
    try:
        async with asyncio.timeout(LINGER_SECONDS):
            while dropped < LINGER_BYTES and (chunk := await reader.read(CHUNK_BYTES)):
                dropped += len(chunk)
    except TimeoutError:
        pass


def report_fault(error):
    # A fault of ours, in one line and without what the client sent, which
    # may hold anything (a terminal's escapes too).
    print(f"{NAME}: could not answer a request ({type(error).__name__})", file=sys.stderr, flush=True)


class Server:
    def __init__(self):
        self.site = None  # known once the port is
        self.connections = Connections()

    async def serve_connection(self, reader, writer):
        if not self.connections.admit(writer):
            writer.transport.abort()
            return
        answer = None
        try:
            try:
                async with asyncio.timeout(HEAD_SECONDS):
                    head = await read_head(reader)
            except TimeoutError:
                return
            if not head or writer.transport.is_closing():
                return
            self.connections.answering(writer)
            try:
                answer = self.site.answer(head)
            except Exception as error:
                report_fault(error)
                answer = Answer.error(500)
            async with asyncio.timeout(RESPONSE_SECONDS):
                await send(writer, answer)
            await linger(reader, writer)
        except (OSError, TimeoutError):
            pass  # the client went away or stopped reading: nothing to say
        except Exception as error:
            report_fault(error)
        finally:
            if answer is not None:
                answer.close()
            self.connections.leave(writer)
            writer.transport.abort()


def on_loop_error(loop, context):
    # asyncio's own reports about a connection, with their tracebacks, are
    # about what a client did; only a fault of ours is worth one line.
    error = context.get("exception")
    if not isinstance(error, (OSError, TimeoutError)):
        print(f"{NAME}: {context.get('message', 'an internal error')}", file=sys.stderr, flush=True)


class StartError(Exception):
    pass


async def serve(folder, port):
    asyncio.get_running_loop().set_exception_handler(on_loop_error)
    server = Server()
    try:
        listener = await asyncio.start_server(server.serve_connection, "127.0.0.1", port, limit=HEAD_BYTES,
                                              backlog=MOST_CONNECTIONS, start_serving=False)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            raise StartError(f"port {port} is taken (another program listens on it): choose another") from None
        if error.errno == errno.EACCES:
            raise StartError(f"this user may not listen on port {port}: choose one from 1024 up") from None
        raise StartError(f"cannot listen on 127.0.0.1:{port}: {error.strerror}") from None
    # The Host header names the port listened on, the system's choice if none was asked for.
    port = listener.sockets[0].getsockname()[1]
    server.site = Site(folder, port)
    # Listening before the address is out, so that whoever reads it can connect.
    await listener.start_serving()
    address = f"http://127.0.0.1:{port}/"
    try:
        print(f"The show: {address}\nThe toolkit tour: {address}tour.html\n(Ctrl+C stops the server)", flush=True)
    except BrokenPipeError:
        # No one reads the address (its port was chosen, then): serve all the same.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    async with listener:
        await listener.serve_forever()


def parse_port(text):
    if not (text.isascii() and text.isdigit() and len(text) <= 5 and int(text) <= 65535):
        raise ValueError(f"the port must be a number from 0 to 65535 (0: any free one), not {text!r}")
    return int(text)


def parse_arguments(arguments):
    """(folder, port) from the command line, or ValueError with its one line."""
    folder, port = None, 0
    rest = list(arguments)
    while rest:
        argument = rest.pop(0)
        if argument == "--port":
            if not rest:
                raise ValueError("--port needs a port number")
            port = parse_port(rest.pop(0))
        elif argument.startswith("--port="):
            port = parse_port(argument[len("--port="):])
        elif folder is None and not argument.startswith("-"):
            folder = argument
        elif folder is not None and argument.isascii() and argument.isdigit():
            port = parse_port(argument)  # the older form: FOLDER PORT
        else:
            raise ValueError(f"unknown argument {argument!r} (usage: {NAME} FOLDER [--port N])")
    if folder is None:
        raise ValueError(f"which folder? (usage: {NAME} FOLDER [--port N])")
    if not os.path.isdir(folder):
        raise ValueError(f"{folder!r} is not a folder")
    return folder, port


def main():
    if sys.argv[1:] in (["--help"], ["-h"]):
        print(__doc__)
        return 0
    try:
        folder, port = parse_arguments(sys.argv[1:])
    except ValueError as error:
        print(f"{NAME}: {error}", file=sys.stderr)
        return 2
    # Its reports of connections gone wrong are about clients, not us.
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    try:
        asyncio.run(serve(folder, port))
    except StartError as error:
        print(f"{NAME}: {error}", file=sys.stderr)
        return 3
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

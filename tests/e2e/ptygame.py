"""Drives a program on a pseudo-terminal of our own, byte by byte: the game
itself, a shell that runs it, or the Windows build under wine.

This sees every byte the game writes, with the time it arrived, and sets the
window size itself (TIOCSWINSZ), so the game gets SIGWINCH as it would from a
terminal emulator. Everything read is also fed to a terminal emulator of the
window's size (vterm.VTerm), so tests can judge what the window shows. Under
wine, keys typed on the pseudo-terminal become console key events, but wine's
console does not interpret escape sequences: there the game's output is
read from a pipe instead (output="pipe"), and what wine writes on the
pseudo-terminal is passed over.
"""

import ctypes
import fcntl
import os
import pty
import select
import struct
import subprocess
import termios
import time

from vterm import VTerm


class PtyGame:
    def __init__(self, binary, columns=120, rows=40, cwd=None, arguments=(), env=None, preexec=None, command=None,
                 output="terminal"):
        """command, when given, is run in place of binary with arguments;
        preexec, when given, runs in the child just before it starts (to set
        its resource limits, say)."""
        command = command or [os.path.abspath(binary), *arguments]
        self.fd, terminal = pty.openpty()
        set_size(terminal, columns, rows)

        def take_terminal():
            # The pseudo-terminal becomes the controlling terminal of a new session.
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            if preexec:
                preexec()

        # A UTF-8 locale unless the test says otherwise.
        self.process = subprocess.Popen(
            command, stdin=terminal, stdout=subprocess.PIPE if output == "pipe" else terminal, stderr=terminal,
            cwd=cwd, env=dict(os.environ, LC_ALL="C.UTF-8") if env is None else env, start_new_session=True,
            preexec_fn=take_terminal)
        os.close(terminal)
        self.pid = self.process.pid
        self.pipe = self.process.stdout.fileno() if output == "pipe" else None
        self.output = bytearray()
        self.status = None
        self.vterm = VTerm(columns, rows)

    def close(self):
        if self.status is None:
            try:
                self.process.kill()
            except ProcessLookupError:
                pass
            self.wait(timeout=5)
        if self.process.stdout:
            self.process.stdout.close()
        os.close(self.fd)
        self.vterm.close()

    def resize(self, columns, rows):
        # What was read so far reached the window before the resize; the
        # emulator is resized before anything later is fed to it.
        self.vterm.resize(columns, rows)
        set_size(self.fd, columns, rows)

    def send(self, data):
        os.write(self.fd, data.encode() if isinstance(data, str) else data)

    def type_on(self, first, rest, pace=0.05):
        """Types first at once (it arrives while the game is still busy with
        any Enter in it), then rest a key every pace seconds, as someone who
        goes straight on typing."""
        self.send(first)
        for key in rest.encode() if isinstance(rest, str) else rest:
            time.sleep(pace)
            self.send(bytes([key]))

    def terminal_name(self):
        """The path of the game's side of the pseudo-terminal."""
        libc = ctypes.CDLL(None, use_errno=True)
        libc.ptsname.restype = ctypes.c_char_p
        name = libc.ptsname(self.fd)
        if not name:
            raise OSError(ctypes.get_errno(), "no name for the game's terminal")
        return name.decode()

    def wait_until_read(self, timeout=15.0):
        """Waits until the game has read every byte sent so far. A poll of the
        terminal's own side first hands it whatever is still on the way, so
        an empty input queue means the game has taken it all."""
        terminal = os.open(self.terminal_name(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            deadline = time.monotonic() + timeout
            while select.select([terminal], [], [], 0)[0]:
                if time.monotonic() > deadline:
                    raise AssertionError("the game did not read what was sent")
                time.sleep(0.01)
        finally:
            os.close(terminal)

    def read_some(self, timeout):
        """Reads what is there within timeout; returns (bytes, arrival time)."""
        source = self.fd if self.pipe is None else self.pipe
        ready, _, _ = select.select([self.fd] if self.pipe is None else [self.pipe, self.fd], [], [], timeout)
        if self.pipe is not None and self.fd in ready:
            try:
                os.read(self.fd, 65536)  # what wine's console writes: not the game's drawing
            except OSError:
                pass
        if source not in ready:
            return b"", None
        try:
            chunk = os.read(source, 65536)
        except OSError:  # EIO: the game has closed the terminal
            chunk = b""
        now = time.perf_counter()
        if not chunk:
            raise EOFError("the game has ended")
        self.output += chunk
        self.vterm.feed(chunk)
        return chunk, now

    def read_until(self, text, start=None, timeout=15.0):
        """Reads until text appears in the output after offset start (by
        default, the output so far); returns the offset just past it."""
        text = text.encode() if isinstance(text, str) else text
        start = len(self.output) if start is None else start
        deadline = time.monotonic() + timeout
        while True:
            found = self.output.find(text, start)
            if found >= 0:
                return found + len(text)
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("timed out waiting for %r; last output: %r" % (text, bytes(self.output[-300:])))
            try:
                self.read_some(remaining)
            except EOFError:
                raise AssertionError("the game ended before %r appeared; last output: %r"
                                     % (text, bytes(self.output[-300:])))

    def wait_for(self, predicate, what, timeout=15.0):
        """Reads until predicate(vterm) holds for the window as drawn so far;
        returns what the predicate returned."""
        deadline = time.monotonic() + timeout
        while True:
            result = predicate(self.vterm)
            if result:
                return result
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("timed out waiting for %s; the window shows:\n%s"
                                     % (what, self.vterm.screen()))
            try:
                self.read_some(remaining)
            except EOFError:
                raise AssertionError("the game ended before %s; the window shows:\n%s"
                                     % (what, self.vterm.screen()))

    def wait_for_text(self, text, timeout=15.0):
        """Reads until the window shows text in one of its rows."""
        return self.wait_for(lambda vt: any(text in vt.text(row) for row in range(vt.rows)),
                             repr(text), timeout)

    def wait(self, timeout=15.0):
        """Waits for the game to end, reading its output meanwhile; returns
        the exit status (negative: ended by that signal)."""
        deadline = time.monotonic() + timeout
        while self.status is None:
            self.status = self.process.poll()
            if self.status is not None:
                break
            if time.monotonic() > deadline:
                raise AssertionError("the game did not end")
            try:
                self.read_some(0.05)
            except EOFError:
                time.sleep(0.01)
        # What the game wrote just before it ended may still wait in the
        # terminal: read it all, so that the output is whole.
        while True:
            try:
                chunk, _ = self.read_some(0.05)
            except EOFError:
                break
            if not chunk:
                break
        return self.status


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


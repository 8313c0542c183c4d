"""Drives the real maze binary on a pseudo-terminal of our own, byte by byte.

Unlike the tmux harness this sees every byte the game writes, with the time
it arrived, and sets the window size itself (TIOCSWINSZ), so the game gets
SIGWINCH as it would from a terminal emulator. Everything read is also fed to
a terminal emulator of the window's size (vterm.VTerm), so tests can judge
what the window shows.
"""

import ctypes
import fcntl
import os
import pty
import select
import struct
import termios
import time

from vterm import VTerm


class PtyGame:
    def __init__(self, binary, columns=120, rows=40, cwd=None, arguments=(), env=None, preexec=None):
        """preexec, when given, runs in the child just before the game
        starts (to set its resource limits, say)."""
        binary = os.path.abspath(binary)
        pid, fd = pty.fork()
        if pid == 0:  # the child: the pseudo-terminal is its controlling terminal
            try:
                set_size(0, columns, rows)
                if cwd:
                    os.chdir(cwd)
                if preexec:
                    preexec()
                # A UTF-8 locale unless the test says otherwise.
                os.execve(binary, [binary, *arguments], dict(os.environ, LC_ALL="C.UTF-8") if env is None else env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.output = bytearray()
        self.status = None
        self.vterm = VTerm(columns, rows)

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, 9)
            except ProcessLookupError:
                pass
            self.wait(timeout=5)
        os.close(self.fd)
        self.vterm.close()

    def resize(self, columns, rows):
        # What was read so far reached the window before the resize; the
        # emulator is resized before anything later is fed to it.
        self.vterm.resize(columns, rows)
        set_size(self.fd, columns, rows)

    def send(self, data):
        os.write(self.fd, data.encode() if isinstance(data, str) else data)

    def wait_until_read(self, timeout=15.0):
        """Waits until the game has read every byte sent so far. A poll of the
        terminal's own side first hands it whatever is still on the way, so
        an empty input queue means the game has taken it all."""
        libc = ctypes.CDLL(None, use_errno=True)
        libc.ptsname.restype = ctypes.c_char_p
        name = libc.ptsname(self.fd)
        if not name:
            raise OSError(ctypes.get_errno(), "no name for the game's terminal")
        terminal = os.open(name, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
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
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b"", None
        try:
            chunk = os.read(self.fd, 65536)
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
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() > deadline:
                raise AssertionError("the game did not end")
            try:
                self.read_some(0.05)
            except EOFError:
                time.sleep(0.01)
        return self.status


def set_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


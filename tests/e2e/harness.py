"""Runs the real maze binary inside a shell on a pseudo-terminal (ptygame).

Each game runs inside a shell that records the terminal modes before and
after the game and its exit status, so the tests can compare them. The
window is read as a capture: its rows as text, or with the colours of the
text as SGR sequences; keys are sent as bytes or by name (Enter, C-c...).
"""

import os
import re
import shlex
import tempfile
import time

from ptygame import PtyGame

SGR = re.compile(r"\x1b\[([0-9;]*)m")
KEYS = {"Enter": b"\r", "C-c": b"\x03", "C-d": b"\x04", "C-z": b"\x1a"}
# The window's title: set (OSC 0 or 2, ended by BEL or ST), saved and restored.
TITLE = re.compile(rb"\x1b\]([02]);([^\x07\x1b]*)(?:\x07|\x1b\\)|\x1b\[(22|23);[02]t")


# What the shell writes before the game, unless a test says otherwise.
SHELL_TEXT = ("$ the shell's own text,", "  written before the game")


class Game:
    def __init__(self, binary, columns=120, rows=40, job_control=False, arguments=(), env=None,
                 file_size_limit=None, when_stopped="read -r _; fg", files=None,
                 shell_text=SHELL_TEXT, in_background=False):
        """files: name -> text, written into the game's directory first.
        in_background: the game is started with & in a job-control shell,
        which goes on with when_stopped at once."""
        self.dir = tempfile.mkdtemp(prefix="maze-e2e-")
        for name, text in (files or {}).items():
            with open(os.path.join(self.dir, name), "w") as file:
                file.write(text)
        game = " ".join(shlex.quote(part) for part in [os.path.abspath(binary), *arguments])
        if file_size_limit is not None:
            # In KiB: no file the game writes may grow past it.
            game = "(ulimit -f %d; exec %s)" % (file_size_limit, game)
        if in_background:
            game = "set -m; %s & %s" % (game, when_stopped)
        elif job_control:
            # Ctrl-Z hands the terminal back to the shell, which records the
            # modes, says so, and then runs when_stopped: by default, it
            # resumes the game with fg after a line.
            game = ("set -m; %s; stty -g > stopped; echo the game is stopped; %s"
                    % (game, when_stopped))
        script = (
            # The trap keeps the shell alive when Ctrl-C ends the game.
            "trap : INT; printf '\\033]2;before the game\\007'; %s stty -g > before; "
            "%s; echo $? > status; stty -g > after; exec sleep 600"
            % ("".join("echo %s;" % shlex.quote(line) for line in shell_text), game)
        )
        self.shell_text = list(shell_text)
        self.pty = PtyGame(None, columns, rows, cwd=self.dir, env=env,
                           command=["bash", "--norc", "--noprofile", "-c", script])

    def close(self):
        self.pty.close()

    def game_pid(self):
        """The game's process: the shell's child."""
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == self.pty.pid:
                    return int(entry)
        raise AssertionError("the game is not running")

    def state(self, pid):
        """The process's state letter (T: stopped); None once it is gone."""
        try:
            with open("/proc/%d/stat" % pid) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return None
        return None if state in ("Z", "X") else state

    def send(self, *keys):
        """Types keys in one write, as typed in one go (or pasted)."""
        self.pty.send(b"".join(KEYS.get(key) or (key.encode() if isinstance(key, str) else key) for key in keys))

    def _read(self):
        """Takes what the game has written so far."""
        try:
            while self.pty.read_some(0)[0]:
                pass
        except EOFError:
            pass

    def screen(self, colours=False):
        self._read()
        vt = self.pty.vterm
        if not colours:
            return "\n".join(vt.text(row) for row in range(vt.rows)) + "\n"
        lines = []
        for row in range(vt.rows):
            line = ""
            colour = "default"
            for column in range(len(vt.text(row))):
                ch, fg, _ = vt.cell(row, column)
                if fg != colour:
                    line += "\x1b[%sm" % sgr_foreground(fg)
                    colour = fg
                line += ch
            lines.append(line)
        return "\n".join(lines) + "\n"

    def differs_from_shell_screen(self, after=()):
        """What differs between the window and the shell's screen as it was
        before the game, with the lines after under its text: the text, in
        the terminal's own colours on every cell, and the cursor on the row
        that follows; "" when nothing does."""
        self._read()
        vt = self.pty.vterm
        lines = self.shell_text + list(after)
        for row in range(vt.rows):
            wanted = lines[row] if row < len(lines) else ""
            if vt.text(row) != wanted:
                return "row %d reads %r, not %r; the window shows:\n%s" % (row, vt.text(row), wanted, vt.screen())
            for column in range(vt.columns):
                _, fg, bg = vt.cell(row, column)
                if (fg, bg) != ("default", "default"):
                    return "row %d, column %d is in %s on %s" % (row, column, fg, bg)
        if vt.cursor() != (len(lines), 0):
            return "the cursor is at %s, not under the text" % (vt.cursor(),)
        return ""

    def title(self):
        self._read()
        title, saved = "", []
        for match in TITLE.finditer(bytes(self.pty.output)):
            if match.group(2) is not None:
                title = match.group(2).decode()
            elif match.group(3) == b"22":
                saved.append(title)
            elif saved:
                title = saved.pop()
        return title

    def wait_for(self, predicate, what, timeout=15.0):
        """Polls the screen until predicate(screen) holds."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, screen))
            try:
                self.pty.read_some(0.05)
            except EOFError:
                time.sleep(0.05)

    def wait_for_text(self, text, timeout=15.0):
        return self.wait_for(lambda s: text in s, repr(text), timeout)

    def result(self, timeout=15.0):
        """Waits for the game to end; returns (status, modes before, modes after)."""
        path = os.path.join(self.dir, "after")
        deadline = time.monotonic() + timeout
        while not read(path).endswith("\n"):
            if time.monotonic() > deadline:
                raise AssertionError("the game did not end; screen:\n" + self.screen())
            try:
                self.pty.read_some(0.05)
            except EOFError:
                time.sleep(0.05)
        return int(self.file("status")), self.file("before"), self.file("after")

    def file(self, name):
        """What the shell wrote to a file of the game's directory."""
        return read(os.path.join(self.dir, name)).strip()


def sgr_foreground(fg):
    """The SGR parameters that select a foreground as vterm.VTerm.cell gives it."""
    if fg == "default":
        return "39"
    if isinstance(fg, int):
        return str(30 + fg) if fg < 8 else str(90 + fg - 8) if fg < 16 else "38;5;%d" % fg
    return "38;2;%d;%d;%d" % (int(fg[1:3], 16), int(fg[3:5], 16), int(fg[5:7], 16))


def read(path):
    try:
        with open(path) as file:
            return file.read()
    except FileNotFoundError:
        return ""


def board_cells(coloured_screen):
    """Reads the board from a coloured capture: a list of rows of cells,
    'S', 'F', '0', 'green' or 'red'; each cell is two columns. What follows
    a row's 50 cells (the status) is passed over."""
    rows = []
    colour = None  # the capture carries a colour over line ends
    for line in coloured_screen.split("\n"):
        cells = []
        pending = []
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match:
                for code in (match.group(1) or "0").split(";"):
                    if code in ("0", "39"):
                        colour = None
                    elif code == "31":
                        colour = "red"
                    elif code == "32":
                        colour = "green"
                position = match.end()
                continue
            if len(cells) == 50:
                break  # the board's row ends; the status may follow it
            pending.append((line[position], colour))
            position += 1
            if len(pending) == 2:
                (first, first_colour), _ = pending
                cells.append(colour if first == "\u2588" else first)
                if first == "\u2588" and first_colour != colour:
                    cells[-1] = "mixed"
                pending = []
        if len(pending) == 1:  # the capture drops the space after a final 'F'
            cells.append(pending[0][0])
        if len(cells) == 50:
            rows.append(cells)
    return rows


def path_keys(cells):
    """A shortest walk from (0, 0) to (24, 49) through non-wall cells, as keys."""
    from collections import deque

    moves = {"d": (0, 1), "s": (1, 0), "a": (0, -1), "w": (-1, 0)}
    came = {(0, 0): None}
    queue = deque([(0, 0)])
    while queue:
        r, c = queue.popleft()
        if (r, c) == (24, 49):
            break
        for key, (dr, dc) in moves.items():
            nr, nc = r + dr, c + dc
            if 0 <= nr < 25 and 0 <= nc < 50 and (nr, nc) not in came and cells[nr][nc] != "red":
                came[(nr, nc)] = ((r, c), key)
                queue.append((nr, nc))
    if (24, 49) not in came:
        raise AssertionError("no path on the drawn board")
    keys = []
    cell = (24, 49)
    while came[cell] is not None:
        cell, key = came[cell]
        keys.append(key)
    return "".join(reversed(keys))

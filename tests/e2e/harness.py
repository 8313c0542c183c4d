"""Drives the real maze binary in a tmux pseudo-terminal.

Each game runs in its own tmux server (a private socket), inside a shell
that records the terminal modes before and after the game and its exit
status, so the tests can compare them.
"""

import os
import re
import shlex
import subprocess
import tempfile
import time

SGR = re.compile(r"\x1b\[([0-9;]*)m")


class Game:
    def __init__(self, binary, columns=120, rows=40, job_control=False):
        self.dir = tempfile.mkdtemp(prefix="maze-e2e-")
        self.socket = "maze-e2e-%d-%d" % (os.getpid(), id(self))
        game = shlex.quote(binary)
        if job_control:
            # Ctrl-Z hands the terminal back to the shell, which records the
            # modes, says so, and resumes the game with fg after a line.
            game = ("set -m; %s; stty -g > stopped; echo the game is stopped; read -r _; fg"
                    % game)
        script = (
            # The trap keeps the shell alive when Ctrl-C ends the game.
            "trap : INT; printf '\\033]2;before the game\\007'; stty -g > before; "
            "%s; echo $? > status; stty -g > after; exec sleep 600"
            % game
        )
        self._tmux("new-session", "-d", "-x", str(columns), "-y", str(rows),
                   "-c", self.dir, "bash", "--norc", "--noprofile", "-c", script)

    def _tmux(self, *args):
        # The game and tmux in a UTF-8 locale, whatever the caller's is.
        return subprocess.run(["tmux", "-u", "-L", self.socket, *args], check=True,
                              capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8")).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def send(self, *keys):
        self._tmux("send-keys", "-t", "0", *keys)

    def screen(self, colours=False):
        args = ["capture-pane", "-p", "-t", "0"]
        if colours:
            args.append("-e")
        return self._tmux(*args)

    def title(self):
        return self._tmux("display", "-p", "-t", "0", "#{pane_title}").strip()

    def wait_for(self, predicate, what, timeout=15.0):
        """Polls the screen until predicate(screen) holds."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, screen))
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
            time.sleep(0.05)
        return int(self.file("status")), self.file("before"), self.file("after")

    def file(self, name):
        """What the shell wrote to a file of the game's directory."""
        return read(os.path.join(self.dir, name)).strip()


def read(path):
    try:
        with open(path) as file:
            return file.read()
    except FileNotFoundError:
        return ""


def board_cells(coloured_screen):
    """Reads the board from a coloured capture: a list of rows of cells,
    'S', 'F', '0', 'green' or 'red'; each cell is two columns."""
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

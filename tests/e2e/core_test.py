"""A core dump never holds a password: the game keeps itself out of them."""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import termios
import unittest

from ptygame import PtyGame
from vterm import whole_board

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
PASSWORD = b"Qx7-canary-9fJ2-never-in-a-core"
PROMPT = "Please enter your password: "
# What every way out writes last: any sequence cut short ended, the colours
# and the cursor and then the title put back.
RESTORE = b"\x18\x1b[?2026l\x1b[?1049l\x1b[0m\x1b[?25h\x1b]112\x07\x1b[23;0t"


def unlimited_cores():
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def files_holding(directory, data):
    """The files anywhere under directory whose bytes include data."""
    found = []
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                if data in file.read():
                    found.append(os.path.relpath(path, directory))
    return found


def at_password_prompt(vt):
    """Whether the window shows the password prompt, the cursor just past
    its last space."""
    row, column = vt.cursor()
    line = vt.text(row)  # without the spaces at the end
    return line.endswith(PROMPT.rstrip(" ")) and column == len(line) + 1


class CoreDumps(unittest.TestCase):
    def folder(self):
        folder = tempfile.TemporaryDirectory(prefix="maze-e2e-core-")
        self.addCleanup(folder.cleanup)
        return folder.name

    def cores_land_in_the_working_folder(self):
        """Whether this machine writes the core of a process that does not
        keep out of them into its working folder, where the test looks."""
        folder = self.folder()
        subprocess.run(["sh", "-c", 'kill -QUIT "$$"'], cwd=folder, preexec_fn=unlimited_cores, check=False)
        return bool(os.listdir(folder))

    def test_ctrl_backslash_at_the_password_leaves_no_core_with_it(self):
        if not self.cores_land_in_the_working_folder():
            self.skipTest("core files do not land in the working folder here (core_pattern, limits)")
        folder = self.folder()
        game = PtyGame(BINARY, 120, 40, cwd=folder, preexec=unlimited_cores)
        self.addCleanup(game.close)
        game.wait_for(whole_board, "the board", timeout=10)
        game.send("v")
        game.wait_for_text("Please enter your username:")
        game.send("tester\r")
        game.wait_for(at_password_prompt, "the password prompt")
        typed_from = len(game.output)
        game.send(PASSWORD)
        # Only what the game has read is in its memory; Ctrl-\ would discard
        # the rest.
        game.wait_until_read()
        game.send(b"\x1c")

        game.read_until(RESTORE, start=typed_from)
        self.assertEqual(game.wait(), -signal.SIGQUIT)
        self.assertTrue(game.output.endswith(RESTORE), bytes(game.output[typed_from:]))
        modes = termios.tcgetattr(game.fd)[3]
        self.assertEqual(modes & (termios.ICANON | termios.ECHO), termios.ICANON | termios.ECHO,
                         "line editing and echo back")
        self.assertEqual(files_holding(folder, PASSWORD), [], "files holding the password: %s" % os.listdir(folder))
        # No core at all: guarded memory aside, the rest of a core could
        # still hold what was typed.
        self.assertEqual([name for name in os.listdir(folder) if name.startswith("core")], [], "a core was written")


if __name__ == "__main__":
    unittest.main()

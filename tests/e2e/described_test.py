"""The game told in lines (--describe, or TERM=dumb), played by someone who
reads only the lines it writes: never an escape byte, and enough said to walk
from S to F without seeing the maze."""

import os
import re
import signal
import sys
import tempfile
import termios
import unittest

from ptygame import PtyGame

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze"
KEYS = {"up": "w", "down": "s", "left": "a", "right": "d"}
LEFT_OF = {"up": "left", "left": "down", "down": "right", "right": "up"}
RIGHT_OF = {value: key for key, value in LEFT_OF.items()}
BACK = {"up": "down", "down": "up", "left": "right", "right": "left"}
# How a step's line starts: the new cell (S, a fork, a dead end) or, in a
# corridor, its one way on.
STEP = r"^(S\.|Fork: |Dead end\.|([SF] )?(Up|Down|Left|Right|up|down|left|right)\.)"


class Reader:
    """What the player hears: the game's output as lines, in order."""

    def __init__(self, game):
        self.game = game
        self.taken = 0

    def next_line(self, timeout=15.0):
        end = self.game.read_until(b"\n", start=self.taken, timeout=timeout)
        line = bytes(self.game.output[self.taken:end]).decode().rstrip("\r\n")
        self.taken = end
        return line

    def prompt(self, text, timeout=15.0):
        """Reads up to a prompt, which waits on its line unended."""
        self.taken = self.game.read_until(text.encode(), start=self.taken, timeout=timeout)

    def line_matching(self, pattern, timeout=15.0, start_at=0):
        """The next line that matches; start_at=-1 looks at the line last
        read first."""
        if start_at == -1:
            self.taken = self.game.output.rfind(b"\n", 0, self.taken - 1) + 1
        while True:
            line = self.next_line(timeout)
            if re.match(pattern, line):
                return line

    def answer(self, timeout=15.0):
        """The line that answers a key: a step's, a bump's or the win's.
        Passed over: the rest of a step too long for one line, and where
        you are, said again once the rules have been heard."""
        while True:
            line = self.next_line(timeout)
            if not re.match(r"^(Walked before\.|Row \d+, column \d+\.|At S\. |Open: |F: \d)", line):
                return line


def start(arguments, env_changes=None, cwd=None):
    state = tempfile.mkdtemp(prefix="maze-e2e-state-")
    env = dict(os.environ, LC_ALL="C.UTF-8", XDG_STATE_HOME=state, TERM="xterm")
    env.update(env_changes or {})
    return PtyGame(BINARY, columns=80, rows=24, arguments=arguments, env=env,
                   cwd=cwd or tempfile.mkdtemp(prefix="maze-e2e-"))


class Described(unittest.TestCase):
    def plain(self, game):
        output = bytes(game.output)
        self.assertNotIn(b"\x1b", output)
        # Only the line ends (the terminal adds CR to each) and the bell-free text.
        self.assertEqual([b for b in set(output) if b < 0x20 and b not in (0x0A, 0x0D)], [])

    def test_a_player_who_cannot_see_walks_to_f_by_the_left_hand(self):
        for seed in ("1", "42", "20261216"):
            with self.subTest(seed=seed):
                game = start(["--describe", "--seed", seed])
                self.addCleanup(game.close)
                hears = Reader(game)
                self.assertEqual(hears.next_line(), "Game Rules")
                self.assertRegex(hears.line_matching(r"^At S\. "), r"^At S\. Open: ")
                hears.line_matching(r"(^|.* )F: 49 right, 24 down\.$", start_at=-1)
                # The left hand on the wall, from S with the top edge on the
                # left: S and F both touch the maze's outer edge, so the wall
                # leads there. A step says what the new cell is; a bump, what
                # stopped it, and nothing else starts so.
                heading = "right"
                steps = 0
                won = False
                while not won:
                    self.assertLess(steps, 20000, "lost in the maze")
                    for way in (LEFT_OF[heading], heading, RIGHT_OF[heading], BACK[heading]):
                        steps += 1
                        game.send(KEYS[way])
                        said = hears.answer()
                        self.assertLessEqual(len(said), 40, said)
                        if said.startswith("You reached F"):
                            won = True
                            break
                        if said not in ("Wall.", "Edge."):
                            self.assertRegex(said, STEP)
                            heading = way
                            break
                self.assertRegex(hears.next_line(), r"^Moves \d+, shortest way \d+, time \d+:\d\d")
                self.assertEqual(game.wait(timeout=15), 0)
                self.plain(game)

    def test_dumb_terminal_plays_in_lines(self):
        game = start(["--seed", "3"], {"TERM": "dumb"})
        self.addCleanup(game.close)
        hears = Reader(game)
        # Broken between words to fit a braille display's line.
        self.assertEqual(hears.next_line(), "Described mode: this terminal")
        self.assertEqual(hears.next_line(), "(TERM=dumb) cannot draw the maze.")
        hears.line_matching(r"(^|.* )F: 49 right, 24 down\.$")
        game.send("i")
        self.assertRegex(hears.next_line(), r"^Moves 0, time \d+ seconds?(, shortest way \d+)?\.$")
        self.assertEqual(hears.line_matching(r"^Seed "), "Seed 3.")
        game.send("l")
        self.assertRegex(hears.next_line(), r"^At S\. Open: right")
        game.send("p")
        self.assertEqual(game.wait(), 0)
        self.assertEqual(hears.next_line(), "Game ended.")
        self.plain(game)
        # Line editing and echo back, as a fresh terminal has them.
        local = termios.tcgetattr(game.fd)[3]
        self.assertEqual(local & (termios.ICANON | termios.ECHO), termios.ICANON | termios.ECHO)

    def test_save_resize_resume_and_every_way_out_send_no_escape(self):
        folder = tempfile.mkdtemp(prefix="maze-e2e-")
        game = start(["--describe", "--seed", "5"], cwd=folder)
        self.addCleanup(game.close)
        hears = Reader(game)
        hears.line_matching(r"(^|.* )F: 49 right, 24 down\.$")
        game.send("d")
        self.assertRegex(hears.answer(), STEP)
        game.send("v")
        hears.prompt("Please enter your username: ")
        # What is typed ahead of a hidden prompt is dropped: the password is
        # the one typed once its prompt shows, as the resume below finds.
        game.send("ann\rxyz")
        hears.prompt("Please enter your password: ")
        game.send("secret\r")
        hears.prompt("Please enter your password again: ")
        game.send("secret\r")
        self.assertEqual(hears.line_matching(r"^Save "), "Save successful!")
        game.resize(60, 20)
        game.send("o")
        hears.prompt("Continue? y or n")
        game.send("x")
        self.assertEqual(hears.next_line(), "")  # the prompt's line, ended by the answer
        self.assertEqual(hears.next_line(), "Not y or n: back to the maze.")
        game.send("o")
        hears.prompt("Continue? y or n")
        game.send("n")
        self.assertEqual(hears.next_line(), "")
        for count in ("Quitting in 3.", "2.", "1.", "Game ended."):
            self.assertEqual(hears.next_line(), count)
        self.assertEqual(game.wait(), 0)
        self.plain(game)
        self.assertNotIn(b"secret", bytes(game.output))

        # Resumed in lines: the welcome, a wrong password, the right one.
        game = start(["--describe", "--resume"], cwd=folder)
        self.addCleanup(game.close)
        hears = Reader(game)
        hears.line_matching(r"^Welcome back, ann\.$")
        hears.prompt("Please enter your password: ")
        # After a wrong try, what is typed straight on (during its check
        # too) is the next; after the right one, what is typed on is dropped:
        # its v would open the save dialogue.
        game.type_on("wrong\rse", "cret\rvault-p\r")
        hears.line_matching(r"^Wrong password\.$")
        hears.line_matching(r"^Row 1, column 2\.")
        hears.line_matching(r"(^|.* )F: \d+ right, 24 down\.$")
        game.send("i")
        self.assertRegex(hears.next_line(), r"^Moves 0, ")
        self.assertEqual(bytes(game.output).count(b"Please enter your username:"), 0)
        game.send("?")
        self.assertEqual(hears.line_matching(r"^Step: "), "Step: arrow keys, or w s a d.")
        game.send("o")
        hears.prompt("Continue? y or n")
        game.send("\x03")  # Ctrl-C, the prompt waiting on its line
        self.assertEqual(game.wait(), -signal.SIGINT)
        self.assertEqual(hears.next_line(), "")
        self.assertEqual(hears.next_line(), "Game ended.")
        self.plain(game)
        self.assertNotIn(b"secret", bytes(game.output))

        # Ended by a signal while it waits.
        game = start(["--describe", "--seed", "5"], cwd=folder)
        self.addCleanup(game.close)
        Reader(game).line_matching(r"^At S\. ")
        os.kill(game.pid, signal.SIGTERM)
        self.assertEqual(game.wait(), -signal.SIGTERM)
        self.assertTrue(bytes(game.output).endswith(b"\nGame ended.\r\n"), bytes(game.output)[-40:])
        self.plain(game)


if __name__ == "__main__":
    unittest.main()

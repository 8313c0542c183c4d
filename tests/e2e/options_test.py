"""The command line: help and a bad option leave the terminal alone; help or
a version that cannot be written is an error; a dumb terminal is refused
untouched; one seed gives one maze."""

import errno
import os
import select
import subprocess
import sys
import termios
import unittest

from ptygame import PtyGame
from vterm import whole_board

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze"


class CommandLine(unittest.TestCase):
    def run_maze(self, *arguments, stdout=subprocess.PIPE):
        # No terminal at all: any attempt to take one would show.
        return subprocess.run([BINARY, *arguments], stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=10)

    def one_line(self, stderr):
        lines = stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        return lines[0]

    def test_help_and_a_bad_option(self):
        shown = self.run_maze("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertIn(b"Usage: maze", shown.stdout)
        self.assertIn(b"man maze", shown.stdout)
        self.assertEqual(shown.stderr, b"")
        self.assertNotIn(b"\x1b", shown.stdout, "escape sequences in the help")
        # "--" ends the options, and nothing may follow it.
        ended = self.run_maze("--help", "--")
        self.assertEqual((ended.returncode, ended.stdout), (0, shown.stdout))
        extra = self.run_maze("--", "x")
        self.assertEqual(extra.returncode, 2)
        self.assertEqual(extra.stdout, b"")
        self.assertIn("unexpected argument 'x'", self.one_line(extra.stderr))

        bad = self.run_maze("--palette", "neon")
        self.assertEqual(bad.returncode, 2)
        self.assertEqual(bad.stdout, b"")
        line = self.one_line(bad.stderr)
        self.assertIn("neon", line)
        self.assertIn("--help", line)

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full here")
    def test_help_or_version_that_cannot_be_written(self):
        for option, what in (("--help", "help"), ("--version", "version")):
            with self.subTest(option), open("/dev/full", "wb") as full:
                shown = self.run_maze(option, stdout=full)
                self.assertEqual(shown.returncode, 1)
                self.assertEqual(self.one_line(shown.stderr),
                                 "maze: cannot write the %s: %s" % (what, os.strerror(errno.ENOSPC)))

    def test_dumb_terminal_refused_untouched(self):
        # A real terminal on standard input and output, so that only TERM
        # keeps the game from taking it; standard error apart, to be read.
        controller, terminal = os.openpty()
        self.addCleanup(os.close, controller)
        self.addCleanup(os.close, terminal)
        modes = termios.tcgetattr(terminal)
        refused = subprocess.run([BINARY, "--seed", "1"], stdin=terminal, stdout=terminal, stderr=subprocess.PIPE,
                                 env=dict(os.environ, TERM="dumb", LC_ALL="C.UTF-8"), timeout=10)
        self.assertEqual(refused.returncode, 1)
        line = self.one_line(refused.stderr)
        self.assertIn("TERM=dumb", line)
        self.assertIn("colours and cursor movement", line)
        self.assertEqual(termios.tcgetattr(terminal), modes)
        ready, _, _ = select.select([controller], [], [], 0.2)
        self.assertEqual(ready, [], "the game wrote to the terminal: %r" % (os.read(controller, 4096) if ready else b""))

    def test_one_seed_one_maze(self):
        def board_of(*arguments):
            game = PtyGame(BINARY, 120, 40, arguments=["--seed", *arguments])
            self.addCleanup(game.close)
            board = game.wait_for(whole_board, "the board")
            game.send("p")
            self.assertEqual(game.wait(), 0)
            return board

        first = board_of("42")
        self.assertEqual(board_of("42", "--"), first)
        self.assertNotEqual(board_of("43"), first)


if __name__ == "__main__":
    unittest.main()

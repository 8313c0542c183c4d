"""The command line: help and a bad option leave the terminal alone; one
seed gives one maze."""

import os
import subprocess
import sys
import unittest

from ptygame import PtyGame
from vterm import whole_board

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze"


class CommandLine(unittest.TestCase):
    def run_maze(self, *arguments):
        # No terminal at all: any attempt to take one would show.
        return subprocess.run([BINARY, *arguments], stdin=subprocess.DEVNULL, capture_output=True, timeout=10)

    def test_help_and_a_bad_option(self):
        shown = self.run_maze("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertIn(b"Usage: maze", shown.stdout)
        self.assertIn(b"man maze", shown.stdout)
        self.assertEqual(shown.stderr, b"")
        self.assertNotIn(b"\x1b", shown.stdout, "escape sequences in the help")

        bad = self.run_maze("--palette", "neon")
        self.assertEqual(bad.returncode, 2)
        self.assertEqual(bad.stdout, b"")
        lines = bad.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("neon", lines[0])
        self.assertIn("--help", lines[0])

    def test_one_seed_one_maze(self):
        def board_of(seed):
            game = PtyGame(BINARY, 120, 40, arguments=["--seed", seed])
            self.addCleanup(game.close)
            board = game.wait_for(whole_board, "the board")
            game.send("p")
            self.assertEqual(game.wait(), 0)
            return board

        first = board_of("42")
        self.assertEqual(board_of("42"), first)
        self.assertNotEqual(board_of("43"), first)


if __name__ == "__main__":
    unittest.main()

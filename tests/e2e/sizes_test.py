"""Mazes of other sizes: a huge maze plays in a window of 80 x 24, cut around
the player; a size the carving cannot take is refused before anything is
drawn."""

import os
import subprocess
import sys
import unittest

from ptygame import PtyGame
from vterm import BLACK, GREEN

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze"

CUT_LINE = "Maze cut: enlarge the window to 98 x 25"


class Sizes(unittest.TestCase):
    def test_a_huge_maze_plays_in_80_x_24_cut_around_the_player(self):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("NO_COLOR", None)
        game = PtyGame(BINARY, 80, 24, arguments=["--size", "huge", "--seed", "42"], env=env)
        self.addCleanup(game.close)
        # The note asks for the huge maze's compact board and its whole one
        # with the status; a key goes on.
        game.wait_for(lambda vt: "at least 98 x 25" in vt.screen() and "(196 x 50 for the whole maze" in vt.screen(),
                      "the note for the huge maze")
        game.send("x")
        game.read_until("   Game Rules")
        # The compact board cut to the window around the player, on S at its
        # top left, and the line saying so under it.
        game.wait_for(lambda vt: vt.text(23) == CUT_LINE and vt.cell(0, 0)[2] != BLACK and vt.cell(0, 1)[2] == GREEN,
                      "the huge maze cut to 80 x 24")
        # Every lattice cell is open: the cell right of S is a path, and a
        # step takes the player onto it (black, the upper cell of its text
        # cell), the cut board drawn again around it.
        game.send("d")
        game.wait_for(lambda vt: vt.cell(0, 1)[2] == BLACK and vt.text(23) == CUT_LINE, "the step right")
        game.send("a")
        game.wait_for(lambda vt: vt.cell(0, 1)[2] == GREEN, "the step back")
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_a_size_the_carving_cannot_take_is_refused(self):
        for size in ("24x50", "25x51", "3x50", "101x50", "big"):
            with self.subTest(size):
                refused = subprocess.run([BINARY, "--size", size], stdin=subprocess.DEVNULL, capture_output=True,
                                         timeout=10)
                self.assertEqual((refused.returncode, refused.stdout), (2, b""))
                lines = refused.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("--size takes", lines[0])
                self.assertIn("'%s'" % size, lines[0])
                self.assertTrue(lines[0].endswith("(try 'maze --help')"), lines[0])


if __name__ == "__main__":
    unittest.main()

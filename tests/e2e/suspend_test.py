"""Ctrl-Z hands the terminal back as it was found; fg brings the game back."""

import sys
import unittest

from harness import Game, board_cells, path_keys

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
MOVES = {"d": (0, 1), "s": (1, 0), "a": (0, -1), "w": (-1, 0)}


class Suspending(unittest.TestCase):
    def test_ctrl_z_then_fg(self):
        game = Game(BINARY, job_control=True)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S "), "the board")
        keys = path_keys(board_cells(game.screen(colours=True)))

        game.send("C-z")
        game.wait_for_text("the game is stopped")
        self.assertEqual(game.file("stopped"), game.file("before"), "modes while stopped")
        self.assertEqual(game.title(), "before the game")
        coloured = [line for line in game.screen(colours=True).split("\n") if "the game is stopped" in line]
        self.assertEqual(coloured, ["the game is stopped"], "the shell writes in its own colours")

        # The shell's line editing works: what is typed is echoed.
        game.send("back to the game")
        game.wait_for_text("back to the game")
        # Keys typed before the game has the terminal again are kept.
        game.send("Enter", keys[:3])
        row, column = 0, 0
        for key in keys[:3]:
            row, column = row + MOVES[key][0], column + MOVES[key][1]
        screen = game.wait_for(
            lambda s: "the game is stopped" not in s and s.split("\n")[row][2 * column:2 * column + 1] == "0",
            "the board drawn again with three moves made")
        self.assertTrue(screen.startswith("S "))
        self.assertEqual(game.title(), "Maze Game")

        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertEqual(game.title(), "before the game")


if __name__ == "__main__":
    unittest.main()

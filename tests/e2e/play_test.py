"""Plays a whole game in a real terminal: rules, board, a walk to the finish."""

import sys
import unittest

from harness import Game, board_cells, path_keys

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
RULES = "   Game Rules"


class WalkToTheFinish(unittest.TestCase):
    def test_rules_board_walk_and_win(self):
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for_text(RULES)
        screen = game.wait_for(lambda s: s.startswith("S ") and "F" in s, "the board", timeout=10)
        self.assertEqual(game.title(), "Maze Game")

        # Every row is 100 columns; the capture drops the space after 'F'.
        lines = screen.split("\n")
        for row in lines[:24]:
            self.assertEqual(len(row), 100, row)
        self.assertEqual(len(lines[24]), 99)
        self.assertEqual(lines[24][98], "F")
        self.assertEqual(lines[25], "")

        coloured = game.screen(colours=True)
        self.assertIn("\x1b[31m", coloured.replace("\x1b[31;", "\x1b[31m"))
        self.assertIn("\x1b[32m", coloured.replace("\x1b[32;", "\x1b[32m"))
        cells = board_cells(coloured)
        self.assertEqual(len(cells), 25)
        self.assertEqual((cells[0][0], cells[24][49]), ("S", "F"))
        self.assertLessEqual({cell for row in cells for cell in row}, {"S", "F", "green", "red"})

        keys = path_keys(cells)
        game.send(keys[:-1])
        last_row = 24 if keys[-1] == "d" else 23
        game.wait_for(lambda s: "0" in s.split("\n")[last_row], "the player next to the finish")
        game.send(keys[-1])
        game.wait_for_text("#      Good!        #")
        status, before, after = game.result(timeout=10)
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertIn("#      Good!        #", game.screen(), "the win screen stays visible")
        self.assertEqual(game.title(), "before the game")


if __name__ == "__main__":
    unittest.main()

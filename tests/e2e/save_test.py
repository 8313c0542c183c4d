"""Saves a record during play in a real terminal."""

import os
import stat
import sys
import unittest

from harness import Game, board_cells

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
PASSWORD = "hunter2-Secret"
CODES = {"green": "+", "red": "*", "S": "S", "F": "F", "0": "0"}


class SaveDuringPlay(unittest.TestCase):
    def test_save_hides_the_password_and_records_the_board(self):
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S "), "the board", timeout=10)
        game.send("d")
        game.wait_for(lambda s: s.startswith("S 0 "), "the first step")
        cells = board_cells(game.screen(colours=True))
        self.assertEqual(len(cells), 25)

        game.send("v")
        game.wait_for_text("Please enter your username:")
        game.send("tester", "Enter")
        game.wait_for_text("Please enter your password:")
        game.send(PASSWORD, "Enter")
        game.wait_for_text("Please enter your password again:")
        game.send(PASSWORD, "Enter")
        screen = game.wait_for_text("Save successful!", timeout=20)
        self.assertIn("Please enter your username: tester\n", screen)
        self.assertNotIn(PASSWORD, screen)
        self.assertNotIn(PASSWORD[:4], screen)

        path = os.path.join(game.dir, "Record.txt")
        with open(path) as record:
            lines = record.read().split("\n")
        self.assertEqual(len(lines), 4, lines)  # three lines, each ended
        self.assertEqual(lines[0], "tester")
        self.assertTrue(lines[1].startswith("$argon2id$"))
        self.assertNotIn(PASSWORD, lines[1])
        self.assertEqual(lines[2], "".join(CODES[cell] for row in cells for cell in row))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)

        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)


if __name__ == "__main__":
    unittest.main()

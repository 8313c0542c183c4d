"""Quitting at once and interrupting leave the terminal as it was found."""

import sys
import unittest

from harness import Game

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"


class LeavingTheGame(unittest.TestCase):
    def start(self):
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for_text("   Game Rules")
        return game

    def test_p_typed_during_the_rules_quits_after_start_up(self):
        game = self.start()
        game.send("p")  # kept until the first key read
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertTrue(game.screen().startswith("S "), "the board stays visible")
        self.assertEqual(game.title(), "before the game")

    def test_ctrl_c_during_play(self):
        game = self.start()
        game.wait_for(lambda s: s.startswith("S "), "the board")
        game.send("C-c")
        status, before, after = game.result()
        self.assertEqual(status, 128 + 2)
        self.assertEqual(before, after)
        self.assertEqual(game.title(), "before the game")


if __name__ == "__main__":
    unittest.main()

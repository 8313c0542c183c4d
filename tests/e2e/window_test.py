"""Small windows get a note before the game starts; resizes repaint the board."""

import re
import sys
import unittest

from ptygame import PtyGame, frames, END_FRAME

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def note(columns, rows):
    return "Please enlarge the window to 100 x 27 (it is %d x %d) or press a key to go on." % (columns, rows)


class Windows(unittest.TestCase):
    def start(self, columns, rows):
        game = PtyGame(BINARY, columns, rows)
        self.addCleanup(game.close)
        return game

    def test_note_until_the_window_is_enlarged(self):
        game = self.start(80, 24)
        game.read_until(note(80, 24))
        game.resize(90, 25)
        game.read_until(note(90, 25))
        game.resize(120, 40)
        game.read_until("   Game Rules")
        game.read_until(END_FRAME)
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_a_key_at_the_note_only_goes_on(self):
        game = self.start(80, 24)
        game.read_until(note(80, 24))
        game.send("p")  # answers the note: does not quit
        game.read_until("   Game Rules")
        game.read_until(END_FRAME)
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_resizing_during_play_draws_the_board_again(self):
        game = self.start(120, 40)
        first = game.read_until(END_FRAME)
        self.assertNotIn(b"Please enlarge", game.output)
        game.resize(60, 20)
        second = game.read_until(END_FRAME, first)
        game.resize(120, 40)
        game.read_until(END_FRAME, second)
        drawn = frames(game.output)
        self.assertEqual(len(drawn), 3)
        # The same board each time (the colour in force may be restated
        # at the start of a repaint).
        board = ESCAPES.sub(b"", drawn[0])
        self.assertEqual(board.count(b"\n"), 25)
        for repaint in drawn[1:]:
            self.assertEqual(ESCAPES.sub(b"", repaint), board)
        game.send("p")
        self.assertEqual(game.wait(), 0)


if __name__ == "__main__":
    unittest.main()

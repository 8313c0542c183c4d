"""Small windows get a note before the game starts; resizes repaint the board."""

import sys
import unittest

from ptygame import PtyGame
from vterm import BLACK, FULL_BLOCK, GREEN, RED, whole_board

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"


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
        game.wait_for(whole_board, "the board")
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_a_key_at_the_note_only_goes_on(self):
        game = self.start(80, 24)
        game.read_until(note(80, 24))
        game.send("p")  # answers the note: does not quit
        game.read_until("   Game Rules")
        # The board's rows wrap in 80 columns; its last one ends with 'F'.
        game.wait_for(board_end, "the end of the board")
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_resizing_during_play_draws_the_board_again(self):
        game = self.start(120, 40)
        board = game.wait_for(whole_board, "the board")
        self.assertNotIn(b"Please enlarge", game.output)
        first = window(game.vterm)

        # Too narrow for the board: its rows wrap, and the window shows the
        # end of the text with the cursor on the line after the board.
        game.resize(60, 20)
        narrow = wrapped(board, 60, 20)
        # A paint can reach us in several reads: wait for all of it, cursor
        # included, before judging.
        game.wait_for(lambda vt: shows(vt, narrow) and vt.cursor() == (19, 0),
                      "the board wrapped in 60 x 20, the cursor on the last row")

        # Back to the first size: the whole board again, the cursor below it,
        # and nothing left of the narrow drawing.
        game.resize(120, 40)
        game.wait_for(lambda vt: whole_board(vt) == board and vt.cursor() == (25, 0),
                      "the same board again in 120 x 40, the cursor below it")
        self.assertEqual(window(game.vterm), first)
        game.send("p")
        self.assertEqual(game.wait(), 0)


def board_end(vt):
    """Whether some row ends with a wall or open cell then a green 'F'."""
    for row in range(vt.rows):
        text = vt.text(row)
        if len(text) >= 3 and text.endswith(FULL_BLOCK * 2 + "F") and vt.cell(row, len(text) - 1)[1] == GREEN:
            return True
    return False


def window(vt):
    """Every cell of the window with its colours as they look: a blank's
    foreground is not seen."""
    def look(ch, fg, bg):
        return (ch, bg) if ch == " " else (ch, fg, bg)
    return [[look(*vt.cell(row, column)) for column in range(vt.columns)] for row in range(vt.rows)]


def wrapped(board, columns, rows):
    """What a window of this size shows of the board written into it line by
    line, each line wrapping at the right edge: rows of (character,
    foreground), the last row the empty line the cursor is on."""
    lines = []
    for cells in board:
        line = []
        for cell in cells:
            if cell in ("green", "red"):
                colour = GREEN if cell == "green" else RED
                line += [(FULL_BLOCK, colour)] * 2
            else:
                line += [(cell, GREEN), (" ", GREEN)]
        lines += [line[start:start + columns] for start in range(0, len(line), columns)]
    lines.append([])
    return lines[-rows:]


def shows(vt, expected):
    """Whether the window shows expected: its cells in those colours on black,
    the rest of each row blank."""
    for row, line in enumerate(expected):
        for column in range(vt.columns):
            ch, fg, bg = vt.cell(row, column)
            if column < len(line):
                if (ch, fg, bg) != line[column] + (BLACK,):
                    return False
            elif ch != " ":
                return False
    return True


if __name__ == "__main__":
    unittest.main()

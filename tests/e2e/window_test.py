"""Small windows get a note before the game starts; resizes repaint the board."""

import os
import re
import sys
import unittest

from ptygame import PtyGame, set_size
from vterm import BLACK, BOARD_COLUMNS, BOARD_ROWS, GREEN, RED, player, whole_board

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"


def note(columns, rows):
    return ("The window is %d x %d: too small for the maze. Please enlarge it to at least 50 x 13"
            " (100 x 26 for the whole maze and its status) or press a key to go on." % (columns, rows))


CUT_LINE = "Maze cut: enlarge the window to 50 x 13"


class Windows(unittest.TestCase):
    def start(self, columns, rows):
        game = PtyGame(BINARY, columns, rows)
        self.addCleanup(game.close)
        return game

    def test_note_until_the_window_is_enlarged(self):
        # Too small even for the compact board (50 x 13).
        game = self.start(45, 24)
        game.wait_for(lambda vt: shows_note(vt, 45, 24), "the note")
        game.resize(90, 12)
        game.wait_for(lambda vt: shows_note(vt, 90, 12), "the note for the new size")
        game.resize(120, 40)
        game.read_until("   Game Rules")
        game.wait_for(whole_board, "the board")
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_a_key_at_the_note_only_goes_on(self):
        game = self.start(48, 24)
        game.wait_for(lambda vt: shows_note(vt, 48, 24), "the note")
        game.send("p")  # answers the note: does not quit
        game.read_until("   Game Rules")
        # The compact board cut to 48 columns, never wrapped, and a line saying so.
        game.wait_for(lambda vt: vt.text(13) == CUT_LINE and vt.cursor() == (14, 0), "the cut board")
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_resizing_during_play_draws_the_board_again(self):
        game = self.start(120, 40)
        board = game.wait_for(whole_board, "the board")
        self.assertNotIn(b"Please enlarge", game.output)
        first = window_without_clock(game.vterm)

        # Too small for the whole board but not for the compact one: two
        # board rows to a text row, a legend, the status under it (the
        # window is too narrow for it beside), the cursor below. A paint can
        # reach us in several reads: wait for all of it, cursor included.
        game.resize(60, 20)
        game.wait_for(lambda vt: shows_compact(vt, board) and vt.text(14).startswith("Moves 0  Time ")
                      and vt.cursor() == (15, 0), "the compact board in 60 x 20, the cursor under its status")

        # Too narrow for either: the compact board cut at the window's right
        # edge (the player, at the start, in view), a line saying so, the
        # cursor under it.
        game.resize(45, 20)
        game.wait_for(lambda vt: shows_compact(vt, board, 45, CUT_LINE) and vt.cursor() == (14, 0),
                      "the compact board cut to 45 x 20, the cursor under its line")

        # Back to the first size: the whole board again, the cursor below it,
        # and nothing left of the narrow drawing.
        game.resize(120, 40)
        game.wait_for(lambda vt: whole_board(vt) == board and vt.cursor() == (25, 0),
                      "the same board again in 120 x 40, the cursor below it")
        self.assertEqual(window_without_clock(game.vterm), first)
        game.send("p")
        self.assertEqual(game.wait(), 0)

    def test_mono_shows_the_maze_by_shape_in_80_x_24(self):
        # NO_COLOR (mono), with UTF-8 or without, takes the compact board
        # told by shape at once, inside its edge. Enlarged, the window shows
        # the same maze whole, which the shapes must match cell for cell.
        looks = [("mono", dict(os.environ, LC_ALL="C.UTF-8", NO_COLOR="1"), MONO_SHAPES),
                 ("ASCII", dict(os.environ, LC_ALL="C", NO_COLOR="1"), ASCII_SHAPES)]
        for name, env, shapes in looks:
            with self.subTest(name):
                game = PtyGame(BINARY, 80, 24, arguments=["--seed", "42"], env=env)
                self.addCleanup(game.close)
                compact = game.wait_for(lambda vt: compact_by_shape(vt, shapes), "the compact board by shape")
                self.assertNotIn(b"Please enlarge", game.output)
                game.resize(120, 40)
                whole = game.wait_for(lambda vt: whole_by_shape(vt, shapes), "the whole board by shape")
                self.assertEqual(compact, shaped(whole, shapes))
                game.send("p")
                self.assertEqual(game.wait(), 0)

    def test_a_window_of_any_size_costs_little_memory_and_the_game_goes_on(self):
        # The window says 65535 x 65535 from the start, and other sizes as
        # large during play; the emulator shows its top left, 120 x 40.
        game = PtyGame(BINARY, 120, 40, preexec=lambda: set_size(0, 65535, 65535))
        self.addCleanup(game.close)
        board = game.wait_for(whole_board, "the board in a window of 65535 x 65535")
        key, step = ("d", (0, 1)) if board[0][1] == "green" else ("s", (1, 0))
        back = {"d": "a", "s": "w"}[key]
        for columns, rows in ((20000, 20000), (65535, 65535), (65535, 30), (200, 65535)):
            with self.subTest(size=(columns, rows)):
                painted = len(game.output)
                set_size(game.fd, columns, rows)
                game.read_until("\x1b[2J", start=painted)  # painted whole at the new size
                game.send(key)
                game.wait_for(lambda vt: (b := whole_board(vt)) and player(b) == [step], "the step")
                game.send(back)
                game.wait_for(lambda vt: (b := whole_board(vt)) and b[0][0] == "S", "the step back")
        self.assertLess(peak_resident_kib(game.pid), 64 * 1024)
        game.resize(120, 40)
        game.send(key)
        game.wait_for(lambda vt: (b := whole_board(vt)) and player(b) == [step], "the step in 120 x 40")
        game.send("p")
        self.assertEqual(game.wait(), 0)


def peak_resident_kib(pid):
    """The most memory the process has had resident so far, in KiB."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for the game")


# The characters of each look, a character in reverse video marked by a
# '~' before it: the compact board's for walls in both board cells of a text
# cell, the upper only and the lower only, and the whole board's wall cell;
# a path is blank in both. In blocks a wall in the upper cell is the
# reversed background. In ASCII the last text row's cells are the upper
# board cell's alone, drawn whole.
MONO_SHAPES = {"both": "~ ", "upper": "~\u2584", "lower": "\u2584", "wall": "~ ~ ", "last_whole": False,
               "legend": "~  ~\u2584 \u2584 wall  S start  F finish  0 you"}
ASCII_SHAPES = {"both": "|", "upper": "'", "lower": "_", "wall": "~ ~ ", "last_whole": True,
                "legend": "| ' _ wall  S start  F finish  0 you"}


def shape(vt, row, column):
    """A cell's character, '~' before it where it shows in reverse video."""
    return ("~" if vt.reversed(row, column) else "") + vt.cell(row, column)[0]


def compact_by_shape(vt, shapes):
    """The compact board's 13 rows of 50 cells inside its edge, once all of
    it and its legend are there."""
    rows = [[shape(vt, row, column) for column in range(1, BOARD_COLUMNS + 1)] for row in range(1, 14)]
    legend = "".join(shape(vt, 15, column) for column in range(vt.columns)).rstrip(" ")
    allowed = {" ", "S", "F", "0", shapes["both"], shapes["upper"], shapes["lower"]}
    if legend != shapes["legend"] or any(set(row) - allowed for row in rows):
        return None
    return rows


def whole_by_shape(vt, shapes):
    """The whole board inside its edge as cell codes ('*' wall, '+' path, or
    a marker's letter), once all of it is there."""
    cells = []
    for row in range(BOARD_ROWS):
        line = ""
        for column in range(BOARD_COLUMNS):
            pair = shape(vt, row + 1, 2 * column + 1) + shape(vt, row + 1, 2 * column + 2)
            if pair == shapes["wall"]:
                line += "*"
            elif pair == "  ":
                line += "+"
            elif pair[0] in "SF0" and pair[1] == " ":
                line += pair[0]
            else:
                return None
        cells.append(line)
    return cells if cells[BOARD_ROWS - 1][BOARD_COLUMNS - 1] == "F" else None


def shaped(board, shapes):
    """What the compact board by shape shows of a board: two board rows to a
    text row, a marker's letter (the player's first) where one stands."""
    rows = []
    for row in range(0, len(board), 2):
        text = []
        for column in range(BOARD_COLUMNS):
            upper = board[row][column]
            lower = board[row + 1][column] if row + 1 < len(board) else (upper if shapes["last_whole"] else "+")
            marker = next((m for m in "0SF" if m in (upper, lower)), None)
            if marker:
                text.append(marker)
            elif upper == "*" and lower == "*":
                text.append(shapes["both"])
            elif upper == "*":
                text.append(shapes["upper"])
            elif lower == "*":
                text.append(shapes["lower"])
            else:
                text.append(" ")
        rows.append(text)
    return rows


def shows_note(vt, columns, rows):
    """Whether the window shows the note for this size, its lines broken
    between words."""
    text = " ".join(vt.text(row).strip() for row in range(vt.rows) if vt.text(row).strip())
    return note(columns, rows) in text


COMPACT = {"red": RED, "green": GREEN, "S": 15, "F": 4, "0": BLACK}


def shows_compact(vt, board, columns=BOARD_COLUMNS, under=None):
    """Whether the window shows the board compactly, from its first column
    up to columns: each text cell a lower half block in the lower board
    cell's colour (black under the last row) on the upper one's, then the
    legend, or the line under given."""
    for row in range(0, len(board), 2):
        for column, upper in enumerate(board[row][:columns]):
            lower = board[row + 1][column] if row + 1 < len(board) else None
            wanted = ("\u2584", BLACK if lower is None else COMPACT[lower], COMPACT[upper])
            if vt.cell(row // 2, column) != wanted:
                return False
    return vt.text(13) == under if under else vt.text(13).startswith("\u2588 wall")


def window(vt):
    """Every cell of the window with its colours as they look: a blank's
    foreground is not seen."""
    def look(ch, fg, bg):
        return (ch, bg) if ch == " " else (ch, fg, bg)
    return [[look(*vt.cell(row, column)) for column in range(vt.columns)] for row in range(vt.rows)]


def window_without_clock(vt):
    """The window as window() gives it, with the clock's digits blanked: a
    busy machine may let a second pass between two looks."""
    cells = window(vt)
    for row in range(vt.rows):
        match = re.search(r"Time (\d+:\d\d)", vt.text(row))
        if match:
            for column in range(match.start(1), match.end(1)):
                cells[row][column] = ("#",)
    return cells


if __name__ == "__main__":
    unittest.main()

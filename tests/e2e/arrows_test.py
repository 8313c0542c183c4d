"""The arrow keys walk like w, s, d, a, in both forms terminals send them;
Esc and function keys do nothing."""

import sys
import unittest

from harness import path_keys
from ptygame import PtyGame
from vterm import player, whole_board

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"

FINALS = {"w": "A", "s": "B", "d": "C", "a": "D"}
STEPS = {"w": (-1, 0), "s": (1, 0), "d": (0, 1), "a": (0, -1)}


def arrow(key, index):
    """The arrow for a move key, ESC [ x and ESC O x by turns."""
    return ("\x1b[" if index % 2 == 0 else "\x1bO") + FINALS[key]


def positions(keys):
    """Where the player is after each prefix of keys, from (0, 0)."""
    row, column = 0, 0
    found = [(row, column)]
    for key in keys:
        row, column = row + STEPS[key][0], column + STEPS[key][1]
        found.append((row, column))
    return found


def with_player(board, at):
    """The board as drawn with the player at at."""
    expected = [list(line) for line in board]
    if at != (0, 0):
        expected[at[0]][at[1]] = "0"
    return expected


class ArrowKeys(unittest.TestCase):
    def test_walk_to_the_finish_with_arrow_keys(self):
        game = PtyGame(BINARY, 120, 40)
        self.addCleanup(game.close)
        board = game.wait_for(whole_board, "the board", timeout=10)
        self.assertEqual(player(board), [])
        keys = path_keys(board)
        places = positions(keys)
        arrows = [arrow(key, index) for index, key in enumerate(keys)]

        def shown_where(test):
            """The board once it is drawn whole with the player where test
            says."""
            def predicate(vt):
                shown = whole_board(vt)
                return shown if shown and test(player(shown)) else None
            return predicate

        def walked_to(count, what):
            """Waits for the player where count moves take it; the rest of
            the board as at first."""
            shown = game.wait_for(shown_where(lambda at: at == [places[count]]), what)
            self.assertEqual(shown, with_player(board, places[count]), what)

        # The first half of the way, in three writes.
        half = len(keys) // 2
        third = half // 3
        for start, end in ((0, third), (third, 2 * third), (2 * third, half)):
            game.send("".join(arrows[start:end]))
        walked_to(half, "the player half-way")

        # Esc alone, then function keys (F1 as xterm and as the Linux console
        # send it, F5), then the next move: only that move is made.
        game.send("\x1b")
        game.send("\x1bOP" + "\x1b[[A" + "\x1b[15~")
        game.send(arrows[half])
        shown = game.wait_for(shown_where(lambda at: at != [places[half]]),
                              "the move after Esc and function keys (did they move the player back?)", timeout=5)
        self.assertEqual(shown, with_player(board, places[half + 1]), "Esc or a function key moved the player")

        # The rest of the way but the last step, in two writes.
        middle = (half + 1 + len(keys) - 1) // 2
        game.send("".join(arrows[half + 1:middle]))
        game.send("".join(arrows[middle:-1]))
        walked_to(len(keys) - 1, "the player next to the finish")

        game.send(arrows[-1])
        game.wait_for_text("#      Good!        #")
        self.assertEqual(game.wait(timeout=15), 0)


if __name__ == "__main__":
    unittest.main()

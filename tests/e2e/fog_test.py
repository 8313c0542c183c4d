"""Fog and the run keys in a real terminal: --fog on the command line hides
all but what the player has seen, S and F; the run keys, letters and Shift
with an arrow alike, walk the corridors; and a game won so in fog is kept as
a win in fog."""

import os
import subprocess
import sys
import tempfile
import unittest

from harness import path_keys
from ptygame import PtyGame
from vterm import BOARD_COLUMNS, BOARD_ROWS

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"

SEED = "7"
STEPS = {"w": (-1, 0), "s": (1, 0), "d": (0, 1), "a": (0, -1)}
# Shift with an arrow as xterm sends it.
SHIFT_ARROWS = {"w": "\x1b[1;2A", "s": "\x1b[1;2B", "d": "\x1b[1;2C", "a": "\x1b[1;2D"}
START, FINISH = (0, 0), (BOARD_ROWS - 1, BOARD_COLUMNS - 1)


def step(at, key):
    return at[0] + STEPS[key][0], at[1] + STEPS[key][1]


def is_open(board, cell):
    return 0 <= cell[0] < BOARD_ROWS and 0 <= cell[1] < BOARD_COLUMNS and board[cell[0]][cell[1]] != "red"


def run_from(board, at, key):
    """The cells a run from at walks, going key first: on along the corridor
    round its bends until a fork, a dead end, S or F."""
    walked = []
    began = at
    back = None
    while True:
        nxt = step(at, key)
        if not is_open(board, nxt):
            return walked
        walked.append(nxt)
        if nxt in (START, FINISH, began):
            return walked
        back = at
        at = nxt
        ways = [k for k in STEPS if step(at, k) != back and is_open(board, step(at, k))]
        if len(ways) != 1:
            return walked
        key = ways[0]


def with_runs(board, keys):
    """The keys of a walk, each stretch a run walks along it one run: a list
    of (key, the cells it walks)."""
    walk = []
    at = START
    cells = []
    for key in keys:
        at = step(at, key)
        cells.append(at)
    done = 0
    at = START
    while done < len(keys):
        ran = run_from(board, at, keys[done])
        if len(ran) > 1 and ran == cells[done:done + len(ran)]:
            walk.append((keys[done].upper(), ran))
        else:
            ran = [cells[done]]
            walk.append((keys[done], ran))
        done += len(ran)
        at = ran[-1]
    return walk


def seen_from(cells):
    """The cells within two of any of cells."""
    return {(r + dr, c + dc) for r, c in cells for dr in range(-2, 3) for dc in range(-2, 3)}


def in_fog(board, stood, at):
    """The board as drawn in fog with the player at at, having stood on the
    cells stood."""
    seen = seen_from(stood)
    shown = []
    for r in range(BOARD_ROWS):
        line = []
        for c in range(BOARD_COLUMNS):
            if (r, c) == at and at != START:
                line.append("0")
            elif (r, c) in seen or (r, c) in (START, FINISH):
                line.append(board[r][c])
            else:
                line.append("fog")
        shown.append(line)
    return shown


class FogAndRuns(unittest.TestCase):
    def clear_board(self):
        """The maze of SEED as drawn out of fog."""
        game = PtyGame(BINARY, 120, 40, arguments=["--seed", SEED])
        self.addCleanup(game.close)
        board = game.wait_for(lambda vt: (b := vt.board()) and all(
            cell in ("S", "F", "green", "red") for line in b for cell in line) and b, "the board", timeout=10)
        game.send("p")
        self.assertEqual(game.wait(), 0)
        return board

    def test_a_game_in_fog_won_with_run_keys(self):
        board = self.clear_board()
        walk = with_runs(board, path_keys(board))
        runs = [(key, cells) for key, cells in walk if key.isupper()]
        self.assertGreater(len(runs), 2, "the way has corridors to run")
        # The first run by Shift and an arrow; the later runs by upper-case
        # letters and Shift with an arrow by turns.
        first_run = next(index for index, (key, _) in enumerate(walk) if key.isupper())
        sent = []
        for index, (key, _) in enumerate(walk):
            shifted = key.isupper() and (index == first_run or len(sent) % 2)
            sent.append(SHIFT_ARROWS[key.lower()] if shifted else key)

        state = tempfile.mkdtemp(prefix="maze-e2e-state-")
        env = dict(os.environ, LC_ALL="C.UTF-8", XDG_STATE_HOME=state)
        game = PtyGame(BINARY, 120, 40, arguments=["--seed", SEED, "--fog"], env=env)
        self.addCleanup(game.close)
        game.wait_for(lambda vt: vt.board()[0][0] == "S", "the board", timeout=10)
        game.wait_for(lambda vt: vt.board() == in_fog(board, [START], START), "the board in fog")

        # Up to the first run's end: what it walked past is seen too.
        game.send("".join(sent[:first_run + 1]))
        stood = [START] + [cell for _, cells in walk[:first_run + 1] for cell in cells]
        game.wait_for(lambda vt: vt.board() == in_fog(board, stood, stood[-1]), "the first run, drawn in fog")
        moves = "Moves %d" % (len(stood) - 1)
        game.wait_for(lambda vt: any(vt.text(row).endswith(moves) for row in range(vt.rows)), moves)

        game.send("".join(sent[first_run + 1:]))
        game.wait_for_text("#      Good!        #")
        self.assertEqual(game.wait(timeout=15), 0)

        with open(os.path.join(state, "maze", "results")) as results:
            lines = results.read().splitlines()
        self.assertEqual(lines[0], "maze results 2")
        self.assertEqual(len(lines), 2)
        # Every cell walked a move, the shortest way's.
        shortest = str(sum(len(cells) for _, cells in walk))
        fields = lines[1].split()
        self.assertEqual(fields[:3], [SEED, shortest, shortest])
        self.assertEqual(fields[5:], ["fresh", "fog"])
        table = subprocess.run([BINARY, "--results"], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual((table.returncode, table.stderr), (0, ""))
        heading, best = table.stdout.splitlines()
        self.assertEqual(heading.split(), ["seed", "moves", "shortest", "time", "date", "mode"])
        self.assertEqual(best.split()[0], SEED)
        self.assertEqual(best.split()[-1], "fog")


if __name__ == "__main__":
    unittest.main()

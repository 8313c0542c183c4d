"""Plays a whole game in a real terminal: rules, board, a walk to the finish,
and the shell's screen back as it was, with the result under its text."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

from harness import Game, board_cells, path_keys

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
RULES = "   Game Rules"


def walk_to_the_finish(game):
    """Walks the board on the screen to the finish along a shortest way and
    waits for the win box; returns the number of steps."""
    keys = path_keys(board_cells(game.screen(colours=True)))
    game.send(keys[:-1])
    last_row = 24 if keys[-1] == "d" else 23
    game.wait_for(lambda s: "0" in s.split("\n")[last_row], "the player next to the finish")
    game.send(keys[-1])
    game.wait_for_text("#      Good!        #")
    return len(keys)


class WalkToTheFinish(unittest.TestCase):
    def test_rules_board_walk_and_win(self):
        # The win is kept in a results folder of the test's own.
        state = tempfile.mkdtemp(prefix="maze-e2e-state-")
        env = dict(os.environ, XDG_STATE_HOME=state)
        game = Game(BINARY, arguments=["--seed", "4242"], env=env)
        self.addCleanup(game.close)
        game.wait_for_text(RULES)
        screen = game.wait_for(lambda s: s.startswith("S ") and "F" in s, "the board", timeout=10)
        self.assertEqual(game.title(), "Maze Game")

        # Every row is 100 columns; the capture drops the space after 'F'.
        # The status stands beside the board's last rows, two columns on.
        lines = screen.split("\n")
        for row in lines[:21]:
            self.assertEqual(len(row), 100, row)
        self.assertEqual([row[100:] for row in lines[21:25]],
                         ["  Moves 0", "  Time 0:00", "  Shortest %d" % len(path_keys(board_cells(
                             game.screen(colours=True)))), "  Seed 4242"])
        self.assertEqual(lines[24][98], "F")
        self.assertEqual(lines[25], "")

        coloured = game.screen(colours=True)
        self.assertIn("\x1b[31m", coloured.replace("\x1b[31;", "\x1b[31m"))
        self.assertIn("\x1b[32m", coloured.replace("\x1b[32;", "\x1b[32m"))
        cells = board_cells(coloured)
        self.assertEqual(len(cells), 25)
        self.assertEqual((cells[0][0], cells[24][49]), ("S", "F"))
        self.assertLessEqual({cell for row in cells for cell in row}, {"S", "F", "green", "red"})

        shortest = walk_to_the_finish(game)
        # Walked along the shortest way: the first win of this maze.
        screen = game.wait_for_text("Moves %d, shortest way %d, time " % (shortest, shortest))
        result = re.search(r"Moves \d+, shortest way \d+, time \d+:\d\d: new best for this maze", screen)
        self.assertIsNotNone(result, screen)
        status, before, after = game.result(timeout=10)
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        # The shell's screen comes back as it was, and the result line,
        # said again there, stays under its text.
        self.assertEqual(game.differs_from_shell_screen([result.group(0)]), "")
        self.assertEqual(game.title(), "before the game")

        table = subprocess.run([BINARY, "--results"], env=env, capture_output=True, text=True, timeout=10)
        self.assertEqual((table.returncode, table.stderr), (0, ""))
        heading, best = table.stdout.splitlines()
        self.assertEqual(heading.split(), ["seed", "moves", "shortest", "time", "date"])
        self.assertEqual(best.split()[:3], ["4242", str(shortest), str(shortest)])
        self.assertRegex(best.split()[3], r"^\d+:\d\d$")

    def test_a_win_the_results_cannot_grow_for_is_told(self):
        # A results file larger than the file size limit: the new one cannot
        # be written, which the game says under the win box and ends as usual.
        state = tempfile.mkdtemp(prefix="maze-e2e-state-")
        os.makedirs(os.path.join(state, "maze"))
        results = os.path.join(state, "maze", "results")
        old = "maze results 1\n" + "".join(
            "%d 212 198 95 2025-03-14T09:%02d:00Z fresh\n" % (seed, seed) for seed in range(1, 57))
        with open(results, "w") as file:
            file.write(old)
        self.assertGreater(len(old), 2048)
        game = Game(BINARY, arguments=["--seed", "4242"], env=dict(os.environ, XDG_STATE_HOME=state),
                    file_size_limit=1)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S ") and "F" in s, "the board", timeout=10)
        walk_to_the_finish(game)
        said = "/maze/results: it could not be written (File too large); this win was not recorded."
        game.wait_for(lambda s: said in s.replace("\n", ""), "the line under the win box")
        status, before, after = game.result(timeout=10)
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        with open(results) as file:
            self.assertEqual(file.read(), old)
        self.assertEqual(sorted(os.listdir(os.path.dirname(results))), ["results", "results.lock"])

    def test_the_result_line_stays_on_the_shell_screen_however_the_win_box_is_left(self):
        # Ctrl-C, or Ctrl-Z and then kill, while the win box shows: the win
        # is kept, and its line is said on the shell's screen all the same.
        cases = (
            ("Ctrl-C", dict(), lambda game: game.send("C-c"), 128 + 2),
            ("Ctrl-Z, then kill", dict(job_control=True, when_stopped="kill %1; wait"),
             lambda game: game.send("C-z"), None),  # the shell has no status of a stopped job to give
        )
        for name, shell, leave, status in cases:
            with self.subTest(name):
                state = tempfile.mkdtemp(prefix="maze-e2e-state-")
                game = Game(BINARY, arguments=["--seed", "4242"], env=dict(os.environ, XDG_STATE_HOME=state),
                            **shell)
                self.addCleanup(game.close)
                game.wait_for(lambda s: s.startswith("S ") and "F" in s, "the board", timeout=10)
                shortest = walk_to_the_finish(game)
                screen = game.wait_for_text("Moves %d, shortest way %d, time " % (shortest, shortest))
                line = re.search(r"Moves \d+, shortest way \d+, time \d+:\d\d: new best for this maze", screen)
                self.assertIsNotNone(line, screen)
                leave(game)
                ended, before, after = game.result(timeout=10)
                if status is not None:
                    self.assertEqual(ended, status)
                self.assertEqual(before, after)
                shell_screen = game.screen().split("\n")
                self.assertIn(line.group(0), shell_screen, "the line is not on the shell's screen")
                self.assertNotIn("#      Good!        #", shell_screen, "the win box stayed")
                with open(os.path.join(state, "maze", "results")) as results:
                    self.assertEqual(len(results.read().splitlines()), 2, "the win is kept")


if __name__ == "__main__":
    unittest.main()

"""The command line: help and a bad option leave the terminal alone; help or
a version that cannot be written is an error; one seed gives one maze."""

import datetime
import errno
import os
import subprocess
import sys
import tempfile
import unittest

from ptygame import PtyGame
from vterm import whole_board

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze"


class CommandLine(unittest.TestCase):
    def run_maze(self, *arguments, stdout=subprocess.PIPE):
        # No terminal at all: any attempt to take one would show.
        return subprocess.run([BINARY, *arguments], stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=10)

    def one_line(self, stderr):
        lines = stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        return lines[0]

    def test_help_and_a_bad_option(self):
        shown = self.run_maze("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertIn(b"Usage: maze", shown.stdout)
        self.assertIn(b"man maze", shown.stdout)
        self.assertEqual(shown.stderr, b"")
        self.assertNotIn(b"\x1b", shown.stdout, "escape sequences in the help")
        # "--" ends the options, and nothing may follow it.
        ended = self.run_maze("--help", "--")
        self.assertEqual((ended.returncode, ended.stdout), (0, shown.stdout))
        extra = self.run_maze("--", "x")
        self.assertEqual(extra.returncode, 2)
        self.assertEqual(extra.stdout, b"")
        self.assertIn("unexpected argument 'x'", self.one_line(extra.stderr))

        bad = self.run_maze("--palette", "neon")
        self.assertEqual(bad.returncode, 2)
        self.assertEqual(bad.stdout, b"")
        line = self.one_line(bad.stderr)
        self.assertIn("neon", line)
        self.assertIn("--help", line)

        # An option that would retitle the window is shown escaped, and a
        # repeated option is refused: neither touches the terminal.
        for arguments, said in (((b"--\x1b]0;owned\x07",), r"unknown option '--\x1b]0;owned\x07'"),
                                (("--seed", "5", "--seed", "6"), "--seed may be given only once")):
            with self.subTest(arguments):
                refused = self.run_maze(*arguments)
                self.assertEqual((refused.returncode, refused.stdout), (2, b""))
                self.assertNotIn(b"\x1b", refused.stderr)
                self.assertEqual(self.one_line(refused.stderr), "maze: %s (try 'maze --help')" % said)

    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full here")
    def test_help_or_version_that_cannot_be_written(self):
        for option, what in (("--help", "help"), ("--version", "version")):
            with self.subTest(option), open("/dev/full", "wb") as full:
                shown = self.run_maze(option, stdout=full)
                self.assertEqual(shown.returncode, 1)
                self.assertEqual(self.one_line(shown.stderr),
                                 "maze: cannot write the %s: %s" % (what, os.strerror(errno.ENOSPC)))

    def test_results_and_their_problems(self):
        state = tempfile.mkdtemp(prefix="maze-e2e-state-")
        folder = os.path.join(state, "maze")
        with_state = dict(os.environ, XDG_STATE_HOME=state)
        none = subprocess.run([BINARY, "--results"], env=with_state, capture_output=True, timeout=10)
        self.assertEqual((none.returncode, none.stdout, none.stderr), (0, b"No results yet: win a game first.\n", b""))

        # A damaged line is named on standard error; the good ones are shown.
        os.makedirs(folder)
        with open(os.path.join(folder, "results"), "w") as results:
            results.write("maze results 1\n"
                          "7 30 20 65 2026-01-02T03:04:05Z fresh\n"
                          "garbage\n"
                          "7 25 20 70 2026-01-03T03:04:05Z fresh\n"
                          "9 12 12 5 2026-01-04T03:04:05Z resumed\n")
        shown = subprocess.run([BINARY, "--results"], env=with_state, capture_output=True, text=True, timeout=10)
        self.assertEqual(shown.returncode, 0)
        self.assertEqual(self.one_line(shown.stderr.encode()),
                         "maze: %s: line 3 is damaged." % os.path.join(folder, "results"))
        self.assertEqual([line.split() for line in shown.stdout.splitlines()],
                         [["seed", "moves", "shortest", "time", "date"], ["7", "25", "20", "1:10", "2026-01-03"]])

        nowhere = subprocess.run([BINARY, "--results"], env={"PATH": os.environ.get("PATH", "")},
                                 capture_output=True, timeout=10)
        self.assertEqual((nowhere.returncode, nowhere.stdout), (1, b""))
        self.assertIn("HOME", self.one_line(nowhere.stderr))

    def test_one_seed_one_maze(self):
        def board_of(*arguments):
            game = PtyGame(BINARY, 120, 40, arguments=arguments if arguments[0] == "--daily" else ["--seed", *arguments])
            self.addCleanup(game.close)
            board = game.wait_for(whole_board, "the board")
            game.send("p")
            self.assertEqual(game.wait(), 0)
            return board

        first = board_of("42")
        self.assertEqual(board_of("42", "--"), first)
        self.assertNotEqual(board_of("43"), first)

        # The maze of the day is the seed of today's UTC date (read on both
        # sides of the game, in case the day turns meanwhile).
        before = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%d")
        daily = board_of("--daily")
        after = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%d")
        self.assertIn(daily, [board_of(day) for day in sorted({before, after})])
        both = self.run_maze("--daily", "--seed", "1")
        self.assertEqual((both.returncode, both.stdout), (2, b""))
        self.assertIn("--daily and --seed", self.one_line(both.stderr))


if __name__ == "__main__":
    unittest.main()

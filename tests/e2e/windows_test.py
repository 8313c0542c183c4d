"""The Windows build under wine, driven on a pseudo-terminal: the rules, the
board (the cursor hidden), a step, a save (the cursor shown while a word is
typed), quitting (the cursor shown again) and the saved game resumed; and
the help, which points to the README in the zip.

The pseudo-terminal is the game's console: wine turns the keys typed on it
into console key events, which is what the game reads. Wine's console does
not interpret escape sequences, so the game's output is taken from a pipe
instead and fed to a terminal emulator (libvterm) of the console's size,
which is what a Windows console in virtual-terminal mode would show.

    windows_test.py path/to/maze.exe [wine prefix]
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from ptygame import PtyGame
from vterm import player, whole_board

EXE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze.exe"
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PREFIX = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "windows", "wine")
PASSWORD = b"hunter2-Secret"
CODES = {"green": "+", "red": "*", "S": "S", "F": "F", "0": "0"}


def digest_matches(digest, password):
    """Whether libsodium's Argon2id text digest verifies password."""
    sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
    sodium.sodium_init()
    sodium.crypto_pwhash_str_verify.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulonglong]
    return sodium.crypto_pwhash_str_verify(digest, password, len(password)) == 0


def wine_environment():
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def wine_game(columns, rows, cwd, *arguments):
    """maze.exe under wine on a pseudo-terminal, its output from a pipe."""
    return PtyGame(None, columns, rows, cwd=cwd, env=wine_environment(), command=["wine", EXE, *arguments],
                   output="pipe")


class WindowsBuild(unittest.TestCase):
    def test_rules_board_step_save_and_quit(self):
        directory = tempfile.mkdtemp(prefix="maze-wine-")
        self.addCleanup(shutil.rmtree, directory, True)
        game = wine_game(120, 40, directory)
        self.addCleanup(game.close)

        game.wait_for_text("   Game Rules", timeout=60)
        board = game.wait_for(whole_board, "the board", timeout=30)
        self.assertEqual(board[0][0], "S")
        self.assertFalse(game.vterm.cursor_visible(), "the cursor shows on the board")

        # One step onto whichever neighbour of S is open.
        key, cell = (b"d", (0, 1)) if board[0][1] == "green" else (b"s", (1, 0))
        self.assertEqual(board[cell[0]][cell[1]], "green")
        game.send(key)
        board = game.wait_for(lambda vt: (b := whole_board(vt)) and player(b) == [cell] and b, "the step", timeout=30)

        game.send(b"v")
        game.wait_for_text("Please enter your username:", timeout=30)
        self.assertTrue(game.vterm.cursor_visible(), "no cursor where the name is typed")
        game.send(b"tester\r")
        game.wait_for_text("Please enter your password:", timeout=30)
        game.send(PASSWORD + b"\r")
        game.wait_for_text("Please enter your password again:", timeout=30)
        game.send(PASSWORD + b"\r")
        game.wait_for_text("Save successful!", timeout=60)
        self.assertIn("Please enter your username: tester", game.vterm.screen())
        self.assertNotIn(PASSWORD.decode(), game.vterm.screen())

        with open(os.path.join(directory, "Record.txt"), "rb") as record:
            text = record.read()
        lines = text.split(b"\r\n")
        self.assertEqual(len(lines), 4, text[:200])  # three lines, each ended with CR LF
        self.assertEqual(lines[3], b"")
        self.assertNotIn(b"\n", b"".join(lines), "a line end other than CR LF")
        self.assertEqual(lines[0], b"tester")
        self.assertTrue(lines[1].startswith(b"$argon2id$"))
        self.assertTrue(digest_matches(lines[1], PASSWORD))
        self.assertFalse(digest_matches(lines[1], PASSWORD + b"x"))
        self.assertEqual(lines[2].decode(), "".join(CODES[c] for row in board for c in row))

        self.assertFalse(game.vterm.cursor_visible(), "the cursor shows on the board after the save")

        game.send(b"p")
        self.assertEqual(game.wait(timeout=30), 0)
        # What was still in the pipe when the game ended.
        try:
            while game.read_some(0.5)[0]:
                pass
        except EOFError:
            pass
        self.assertTrue(game.vterm.cursor_visible(), "the cursor was left hidden")

        # The record (CR LF) opens again with its password: the same board,
        # the player where it stood, and the record unchanged.
        resumed = wine_game(120, 40, directory, "--resume")
        self.addCleanup(resumed.close)
        resumed.wait_for_text("Welcome back, tester.", timeout=60)
        resumed.wait_for_text("Please enter your password:", timeout=30)
        resumed.send(PASSWORD + b"\r")
        self.assertEqual(resumed.wait_for(whole_board, "the saved board", timeout=60), board)
        resumed.send(b"p")
        self.assertEqual(resumed.process.wait(timeout=30), 0)
        with open(os.path.join(directory, "Record.txt"), "rb") as record:
            self.assertEqual(record.read(), text)

    def test_help_points_to_the_readme(self):
        shown = subprocess.run(["wine", EXE, "--help"], env=wine_environment(), stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        help_text = shown.stdout.replace(b"\r\n", b"\n")
        self.assertTrue(help_text.endswith(b"See README.md for more.\n"), help_text[-200:])
        self.assertNotIn(b"man maze", help_text)


if __name__ == "__main__":
    unittest.main()

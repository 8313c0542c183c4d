"""Ctrl-Z hands the terminal back as it was found; fg brings the game back.
It does so at once, even while a password is being checked."""

import ctypes
import ctypes.util
import os
import signal
import sys
import time
import unittest

from harness import Game, board_cells, path_keys

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"
MOVES = {"d": (0, 1), "s": (1, 0), "a": (0, -1), "w": (-1, 0)}


class Suspending(unittest.TestCase):
    def test_ctrl_z_then_fg(self):
        game = Game(BINARY, job_control=True)
        self.addCleanup(game.close)
        game.wait_for(lambda s: s.startswith("S "), "the board")
        keys = path_keys(board_cells(game.screen(colours=True)))

        game.send("C-z")
        game.wait_for_text("the game is stopped")
        self.assertEqual(game.file("stopped"), game.file("before"), "modes while stopped")
        self.assertEqual(game.title(), "before the game")
        coloured = [line for line in game.screen(colours=True).split("\n") if "the game is stopped" in line]
        self.assertEqual(coloured, ["the game is stopped"], "the shell writes in its own colours")

        # The shell's line editing works: what is typed is echoed.
        game.send("back to the game")
        game.wait_for_text("back to the game")
        # Keys typed before the game has the terminal again are kept.
        game.send("Enter", keys[:3])
        row, column = 0, 0
        for key in keys[:3]:
            row, column = row + MOVES[key][0], column + MOVES[key][1]
        screen = game.wait_for(
            lambda s: "the game is stopped" not in s and s.split("\n")[row][2 * column:2 * column + 1] == "0",
            "the board drawn again with three moves made")
        self.assertTrue(screen.startswith("S "))
        self.assertEqual(game.title(), "Maze Game")

        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertEqual(game.title(), "before the game")

    def test_ctrl_z_while_the_password_is_checked(self):
        # A record whose digest is costly to check (though one the game
        # accepts): the check lasts a while, and Ctrl-Z comes at once.
        board = "S" + "+" * (25 * 50 - 2) + "F"
        record = "tester\n%s\n%s\n" % (costly_digest(b"pw"), board)
        game = Game(BINARY, job_control=True, arguments=("--resume",), files={"Record.txt": record})
        self.addCleanup(game.close)
        game.wait_for_text("Please enter your password:")
        game.send("pw", "Enter")
        game.wait_for_text("Checking the password...")
        game.send("C-z")
        screen = game.wait_for_text("the game is stopped")
        self.assertFalse(screen.startswith("S "), "stopped only once the check was over:\n" + screen)
        self.assertEqual(game.file("stopped"), game.file("before"), "modes while stopped")
        self.assertEqual(game.title(), "before the game")

        game.send("Enter")  # fg: the check goes on, and the password was right
        game.wait_for(lambda s: s.startswith("S ") and "the game is stopped" not in s, "the saved board",
                      timeout=60)
        self.assertEqual(game.title(), "Maze Game")
        game.send("p")
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)

    def test_a_stopped_background_game_ends_at_kill(self):
        # A game in the background is stopped as soon as it reaches for the
        # terminal; kill (which continues a stopped job) must end it at once,
        # with the terminal's modes left as the shell has them.
        cases = (
            ("started with &, kill", ("--seed", "7"), "kill %1", 128 + 15),
            ("started with &, kill -HUP", ("--seed", "7"), "kill -HUP %1", 128 + 1),
            ("started with &, kill -INT then -CONT", ("--seed", "7"), "kill -INT %1; kill -CONT %1", 128 + 2),
            ("described, started with &, kill", ("--describe", "--seed", "7"), "kill %1", 128 + 15),
            ("Ctrl-Z, bg, kill", ("--seed", "7"), "kill %1", 128 + 15),
            # Stopped by a signal it cannot catch, with its screen up: the
            # shell's lines meanwhile are written on the game's screen,
            # which the kill still takes away.
            ("kill -STOP in the foreground, kill", ("--seed", "7"), "kill %1", 128 + 15),
        )
        for name, arguments, kill, status in cases:
            with self.subTest(name):
                # wait gives a job still marked stopped as 128 + SIGTTOU (150).
                after_stop = ("echo killing; read -r _; %s; s=150; while [ $s = 150 ]; do wait $!; s=$?; done; "
                              "(exit $s)" % kill)
                if name.startswith("kill -STOP"):
                    # wait gives a job still marked stopped as 128 + SIGSTOP.
                    until_ended = "s=147; while [ $s = 147 ]; do wait %1 2>/dev/null; s=$?; done; (exit $s)"
                    game = Game(BINARY, job_control=True, arguments=arguments,
                                when_stopped="echo killing; read -r _; %s; %s" % (kill, until_ended))
                    self.addCleanup(game.close)
                    game.wait_for(lambda s: s.startswith("S "), "the board")
                    os.kill(game.game_pid(), signal.SIGSTOP)
                    game.wait_for_text("killing")
                elif name.startswith("Ctrl-Z"):
                    game = Game(BINARY, job_control=True, arguments=arguments,
                                when_stopped="read -r _; bg; echo in the background; " + after_stop)
                    self.addCleanup(game.close)
                    game.wait_for(lambda s: s.startswith("S "), "the board")
                    game.send("C-z")
                    game.wait_for_text("the game is stopped")
                    game.send("Enter")
                    game.wait_for_text("in the background")
                else:
                    game = Game(BINARY, in_background=True, arguments=arguments, when_stopped=after_stop)
                    self.addCleanup(game.close)
                    game.wait_for_text("killing")
                pid = game.game_pid()
                deadline = time.monotonic() + 15
                while game.state(pid) != "T":
                    self.assertLess(time.monotonic(), deadline, "the game was not stopped in the background")
                    time.sleep(0.01)
                sent = time.monotonic()
                game.send("Enter")
                while game.state(pid) is not None:
                    self.assertLess(time.monotonic() - sent, 1.0, "the game still runs (state %s) a second after %r"
                                    % (game.state(pid), kill))
                    time.sleep(0.01)
                ended, before, after = game.result()
                # A job continued by bg or kill may be reaped by the shell
                # before wait asks for it, which then knows no status (127):
                # that it ended, and at once, is shown above.
                if not (name.startswith(("Ctrl-Z", "kill -STOP")) and ended == 127):
                    self.assertEqual(ended, status)
                if not name.startswith("kill -STOP"):
                    self.assertEqual(before, after, "the terminal's modes")
                else:
                    # Stopped uncaught, the game left its modes for the
                    # shell, which sets its own when it prompts again.
                    screen = game.screen()
                    self.assertTrue(screen.startswith(game.shell_text[0]) and "killing" not in screen,
                                    "the game's screen left up:\n" + screen)


def costly_digest(password):
    """An Argon2id digest of password that takes a while to check: the most
    passes the game accepts, and 128 MiB."""
    sodium = ctypes.CDLL(ctypes.util.find_library("sodium"))
    assert sodium.sodium_init() >= 0
    out = ctypes.create_string_buffer(128)
    made = sodium.crypto_pwhash_str(out, password, ctypes.c_ulonglong(len(password)), ctypes.c_ulonglong(4),
                                    ctypes.c_size_t(128 << 20))
    assert made == 0, "out of memory"
    return out.value.decode()


if __name__ == "__main__":
    unittest.main()

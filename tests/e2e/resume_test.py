"""Continues a saved game in a real terminal: save, quit, --resume with the
password; a record from Windows (CR LF); three wrong passwords; records that
cannot be resumed, refused before the terminal is touched."""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

from ptygame import PtyGame
from vterm import player, whole_board

BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "maze"
PASSWORD = b"hunter2-Secret"


class Resume(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="maze-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.record = os.path.join(self.dir, "Record.txt")

    def game(self, *arguments):
        game = PtyGame(BINARY, 120, 40, cwd=self.dir, arguments=arguments)
        self.addCleanup(game.close)
        return game

    def saved_board(self):
        """Plays a step or two, saves, quits; returns the board as saved."""
        game = self.game()
        board = game.wait_for(whole_board, "the board", timeout=10)
        key, cell = (b"d", (0, 1)) if board[0][1] == "green" else (b"s", (1, 0))
        game.send(key)
        board = game.wait_for(lambda vt: (b := whole_board(vt)) and player(b) == [cell] and b, "the step")
        game.send(b"v")
        game.wait_for_text("Please enter your username:")
        game.send(b"tester\r")
        game.wait_for_text("Please enter your password:")
        game.send(PASSWORD + b"\r")
        game.wait_for_text("Please enter your password again:")
        game.send(PASSWORD + b"\r")
        game.wait_for_text("Save successful!", timeout=20)
        game.send(b"p")
        self.assertEqual(game.wait(), 0)
        return board

    def resume(self, password):
        """--resume, answered with password; returns the game on the board."""
        game = self.game("--resume")
        game.wait_for_text("Welcome back, tester.", timeout=10)
        game.wait_for_text("Please enter your password:")
        game.send(password + b"\r")
        return game

    def test_save_quit_and_resume_with_the_password(self):
        board = self.saved_board()
        with open(self.record, "rb") as record:
            saved = record.read()

        for line_end in (b"\n", b"\r\n"):
            with self.subTest(line_end=line_end):
                with open(self.record, "wb") as record:
                    record.write(saved.replace(b"\n", line_end))
                game = self.resume(PASSWORD)
                self.assertEqual(game.wait_for(whole_board, "the saved board", timeout=10), board)
                self.assertNotIn(PASSWORD.decode(), game.output.decode(errors="replace"))
                game.send(b"p")
                self.assertEqual(game.wait(), 0)
                with open(self.record, "rb") as record:
                    self.assertEqual(record.read(), saved.replace(b"\n", line_end), "resuming changed the record")

    def test_a_password_typed_again_during_the_check_never_reaches_the_game(self):
        # Its v would open the save dialogue and take the rest as a name in
        # clear; its p would quit. Typed again three times, at 50 ms a key,
        # it goes on well after the check or the digest has ended.
        password = b"vault-p4ss"
        again = (password + b"\r") * 3
        game = self.game()
        board = game.wait_for(whole_board, "the board", timeout=10)
        key, cell = (b"d", (0, 1)) if board[0][1] == "green" else (b"s", (1, 0))
        game.send(b"v")
        game.wait_for_text("Please enter your username:")
        game.send(b"tester\r")
        game.wait_for_text("Please enter your password:")
        game.send(password + b"\r")
        game.wait_for_text("Please enter your password again:")
        game.type_on(password + b"\r" + again[:3], again[3:])
        game.wait_for_text("Save successful!", timeout=20)
        # The step is taken after whatever came before it.
        game.send(key)
        game.wait_for(lambda vt: (b := whole_board(vt)) and player(b) == [cell], "the step")
        self.assertEqual(bytes(game.output).count(b"Please enter your username:"), 1)
        self.assertNotIn(b"ault", bytes(game.output))
        game.send(b"p")
        self.assertEqual(game.wait(), 0)
        with open(self.record, "rb") as record:
            saved = record.read()
        self.assertTrue(saved.startswith(b"tester\n"), saved)

        game = self.game("--resume")
        game.wait_for_text("Welcome back, tester.", timeout=10)
        game.wait_for_text("Please enter your password:")
        game.type_on(password + b"\r" + again[:3], again[3:])
        self.assertEqual(game.wait_for(whole_board, "the saved board", timeout=10), board)
        game.send(key)
        game.wait_for(lambda vt: (b := whole_board(vt)) and player(b) == [cell], "the step")
        self.assertNotIn(b"Please enter your username:", bytes(game.output))
        self.assertNotIn(b"ault", bytes(game.output))
        game.send(b"p")
        self.assertEqual(game.wait(), 0)
        with open(self.record, "rb") as record:
            self.assertEqual(record.read(), saved)

    def test_after_a_wrong_try_the_right_one_typed_straight_on_passes(self):
        self.saved_board()
        game = self.game("--resume")
        game.wait_for_text("Welcome back, tester.", timeout=10)
        game.wait_for_text("Please enter your password:")
        # The next try begins while the wrong one is checked.
        game.type_on(b"wrong\r" + PASSWORD[:2], PASSWORD[2:] + b"\r")
        game.wait_for(whole_board, "the saved board", timeout=10)
        self.assertEqual(bytes(game.output).count(b"Wrong password."), 1)
        game.send(b"p")
        self.assertEqual(game.wait(), 0)

    def test_three_wrong_passwords_end_the_game(self):
        self.saved_board()
        with open(self.record, "rb") as record:
            saved = record.read()
        game = self.game("--resume")
        game.wait_for_text("Welcome back, tester.", timeout=10)
        for tries, wrong in enumerate((b"hunter2", b"Secret", PASSWORD + b"x"), 1):
            game.wait_for(lambda vt: vt.screen().count("Please enter your password:") == tries, "a prompt")
            game.send(wrong + b"\r")
            # Read from what was sent: the last answer goes with the
            # alternate screen when the game ends at once.
            game.wait_for(lambda vt: bytes(game.output).count(b"Wrong password.") == tries, "the answer", timeout=10)
        self.assertEqual(game.wait(), 1)
        # The answers went with the alternate screen; the outcome stays.
        game.wait_for_text("maze: Record.txt: the saved game was not opened", timeout=5)
        self.assertNotIn(b"hunter2", bytes(game.output))
        with open(self.record, "rb") as record:
            self.assertEqual(record.read(), saved)

    def test_a_win_told_in_lines_says_what_kept_it_from_the_results_once(self):
        # The player is put beside F in the record, which is resumed in the
        # described mode with no room to write the results file: the
        # problem is said under the win's line, where it stays, and not
        # said again on standard error.
        self.saved_board()
        with open(self.record) as record:
            name, digest, cells = record.read().splitlines()
        cells = cells.replace("0", "+")
        beside_f, key = (len(cells) - 2, b"d") if cells[-2] == "+" else (len(cells) - 51, b"s")
        self.assertEqual(cells[beside_f], "+", "F has an open neighbour")
        with open(self.record, "w") as record:
            record.write("\n".join([name, digest, cells[:beside_f] + "0" + cells[beside_f + 1:]]) + "\n")
        state = tempfile.mkdtemp(prefix="maze-e2e-state-")
        self.addCleanup(shutil.rmtree, state, True)
        os.makedirs(os.path.join(state, "maze"))
        with open(os.path.join(state, "maze", "results"), "w") as results:
            results.write("maze results 1\n" + "".join(
                "%d 212 198 95 2025-03-14T09:%02d:00Z fresh\n" % (seed, seed) for seed in range(1, 57)))
        game = PtyGame(BINARY, 80, 24, cwd=self.dir, arguments=["--describe", "--resume"],
                       env=dict(os.environ, XDG_STATE_HOME=state),
                       preexec=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024)))
        self.addCleanup(game.close)
        game.read_until(b"Please enter your password:", timeout=10)
        game.send(PASSWORD + b"\r")
        game.read_until(b"column", timeout=20)
        game.send(key)
        self.assertEqual(game.wait(), 0)
        said = b"this win was not recorded."
        self.assertEqual(bytes(game.output).count(said), 1, bytes(game.output).decode(errors="replace"))

    def test_a_record_that_cannot_be_resumed_is_refused_untouched(self):
        cases = (
            ("missing", None, "no such file"),
            ("two lines", b"tester\n$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA\n", "has 2 lines"),
        )
        for name, text, said in cases:
            with self.subTest(name):
                if text is None:
                    if os.path.exists(self.record):
                        os.remove(self.record)
                else:
                    with open(self.record, "wb") as record:
                        record.write(text)
                # No terminal at all: any attempt to take one would show.
                refused = subprocess.run([BINARY, "--resume"], cwd=self.dir, stdin=subprocess.DEVNULL,
                                         capture_output=True, timeout=10)
                self.assertEqual((refused.returncode, refused.stdout), (1, b""))
                lines = refused.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("maze: Record.txt: "), lines[0])
                self.assertIn(said, lines[0])


if __name__ == "__main__":
    unittest.main()

"""Quitting at once and interrupting leave the terminal as it was found, the
shell's screen as it was before the game (the game is drawn on the alternate
screen); output the terminal did not take is told once the game is over."""

import os
import signal
import sys
import tempfile
import unittest

from harness import Game
from ptygame import PtyGame
from vterm import whole_board

BINARY = sys.argv.pop(1) if len(sys.argv) > 1 else "maze"


class LeavingTheGame(unittest.TestCase):
    def start(self):
        game = Game(BINARY)
        self.addCleanup(game.close)
        game.wait_for_text("   Game Rules")
        return game

    def test_p_typed_during_the_rules_quits_after_start_up(self):
        game = self.start()
        game.send("p")  # kept until the first key read
        status, before, after = game.result()
        self.assertEqual(status, 0)
        self.assertEqual(before, after)
        self.assertEqual(game.differs_from_shell_screen(), "")
        self.assertEqual(game.title(), "before the game")

    def test_ctrl_c_during_play(self):
        game = self.start()
        game.wait_for(lambda s: s.startswith("S "), "the board")
        game.send("C-c")
        status, before, after = game.result()
        self.assertEqual(status, 128 + 2)
        self.assertEqual(before, after)
        self.assertEqual(game.differs_from_shell_screen(), "")
        self.assertEqual(game.title(), "before the game")

    def test_the_cursor_hides_during_play_and_shows_after_the_game(self):
        endings = (
            ("p", lambda game: game.send("p"), 0),
            ("SIGTERM", lambda game: os.kill(game.pid, signal.SIGTERM), -signal.SIGTERM),
        )
        for name, end, status in endings:
            with self.subTest(name):
                game = PtyGame(BINARY, 120, 40)
                self.addCleanup(game.close)
                game.wait_for(whole_board, "the board")
                self.assertFalse(game.vterm.cursor_visible(), "the cursor shows on the board")
                end(game)
                self.assertEqual(game.wait(), status)
                try:
                    while game.read_some(0.2)[0]:
                        pass
                except EOFError:
                    pass
                self.assertTrue(game.vterm.cursor_visible(), "the cursor was left hidden")

    def test_output_that_cannot_be_written_is_told_at_the_end(self):
        folder = tempfile.mkdtemp(prefix="maze-e2e-")
        errors = os.path.join(folder, "stderr")

        def full_output():
            # Keys come from the terminal; what is drawn goes nowhere.
            os.dup2(os.open("/dev/full", os.O_WRONLY), 1)
            os.dup2(os.open(errors, os.O_WRONLY | os.O_CREAT, 0o600), 2)

        game = PtyGame(BINARY, 120, 40, cwd=folder, preexec=full_output)
        self.addCleanup(game.close)
        game.send("p")  # kept until the first key read, after the rules
        self.assertEqual(game.wait(timeout=20), 1)
        with open(errors) as told:
            self.assertEqual(told.read(), "maze: could not write to the terminal: No space left on device\n")


if __name__ == "__main__":
    unittest.main()
